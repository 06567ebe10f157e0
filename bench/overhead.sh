#!/usr/bin/env bash
# Overhead of the tool over the bare work: a folder of 50 small backups restored with
# `obnova --batch` against a plain shell loop doing the same per file (delete, gbak, existence
# test). Prints the median ratio of wall times over several runs (target <= 1.03).
source "$(dirname "$0")/common.sh"
runs=${RUNS:-7}
backups=$BENCH_DIR/zalohy
mkdir -p "$backups"
for i in $(seq -w 1 50); do cp "$program/zalohy/Firma.gbk" "$backups/Firma$i.gbk"; done
rm -f "$program/zalohy/Firma.gbk"

loop() {
    for f in "$backups"/*.gbk; do
        name=$(basename "$f" .gbk)
        db=$program/data/$name/talux.gdb
        mkdir -p "$program/data/$name"
        [ ! -e "$db" ] || flock -n -- "$db" rm -f -- "$db"
        gbak -r -user SYSDBA -password masterkey -REP "$f" "$db" </dev/null >/dev/null 2>&1
        [ -f "$db" ] || echo "loop: $db missing" >&2
    done
}

ratios=()
for run in $(seq "$runs"); do
    # Alternating which goes first keeps the disk's warm-up from favouring either.
    if (( run % 2 )); then
        t0=$(date +%s%N); "$program/obnova" --batch "$backups" --no-safety-copy 2>/dev/null; t1=$(date +%s%N)
        loop; t2=$(date +%s%N)
        tool=$(( (t1 - t0) / 1000000 )); bare=$(( (t2 - t1) / 1000000 ))
    else
        t0=$(date +%s%N); loop; t1=$(date +%s%N)
        "$program/obnova" --batch "$backups" --no-safety-copy 2>/dev/null; t2=$(date +%s%N)
        bare=$(( (t1 - t0) / 1000000 )); tool=$(( (t2 - t1) / 1000000 ))
    fi
    ratio=$(awk -v a="$tool" -v b="$bare" 'BEGIN { printf "%.3f", a / b }')
    echo "run $run: obnova --batch ${tool} ms, shell loop ${bare} ms, ratio $ratio"
    ratios+=("$ratio")
done
echo "overhead: median ratio $(printf '%s\n' "${ratios[@]}" | median) over $runs runs of 50 backups"
