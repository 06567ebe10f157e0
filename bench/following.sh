#!/usr/bin/env bash
# The cost of following a long restore: `obnova --batch` on a terminal (gbak -v, whose every
# line the tool reads, and the part read asked of the system twice a second for the progress
# line) against the same work done bare: gbak -r without -v, then gfix -online. One backup of
# ROWS rows (default 3,000,000) with two indexes; the two alternate, RUNS times each (default 5).
# Prints the medians and their ratio (target <= 1.02), and how close the first estimate of the
# time left came to the time the data then took. The backup is made once and kept in
# ~/.cache/obnova-bench/ for later runs; BACKUP=FILE restores that backup instead. How close the
# estimate comes over the whole restore: bench/progress.sh.
source "$(dirname "$0")/common.sh"
rows=${ROWS:-3000000}
runs=${RUNS:-5}
backup=$BENCH_DIR/zalohy/Firma.gbk
mkdir -p "$(dirname "$backup")"
cache=${XDG_CACHE_HOME:-$HOME/.cache}/obnova-bench/progress-$rows.gbk
[ -z "${BACKUP:-}" ] && [ -s "$cache" ] && BACKUP=$cache
if [ -n "${BACKUP:-}" ]; then
    cp "$BACKUP" "$backup"
else
isql-fb -q <<SQL
create database '$BENCH_DIR/source.fdb' page_size 8192;
create table firma (id integer not null primary key, nazev varchar(60), castka numeric(15,2));
create index firma_nazev on firma (nazev);
create index firma_castka on firma (castka);
set term ^;
execute block as declare i int = 0; begin while (i < $rows) do begin
insert into firma values (:i, 'firma ' || :i, :i * 1.5); i = i + 1; end end^
set term ;^
commit;
SQL
gbak -b "$BENCH_DIR/source.fdb" "$backup"
rm -f "$BENCH_DIR/source.fdb"
mkdir -p "$(dirname "$cache")" && cp "$backup" "$cache"
fi
echo "progress: backup of $(du -h "$backup" | cut -f1)"

ms() {
    local t0 t1
    t0=$(date +%s%N)
    "$@" >"$BENCH_DIR/last.log" 2>&1 </dev/null || { echo "progress: $1 failed:" >&2; cat "$BENCH_DIR/last.log" >&2; exit 1; }
    t1=$(date +%s%N)
    echo $(( (t1 - t0) / 1000000 ))
}
target=$program/data/Firma/talux.gdb
# On a pseudo-terminal of script(1), so that the tool writes its progress line.
tool_run() { script -qfec "'$program/obnova' --batch --no-safety-copy '$backup'" "$BENCH_DIR/tty.log"; }
bare_run() {
    # gfix says an online database cannot go online; the tool runs it all the same.
    gbak -r -user SYSDBA -REP "$backup" "$BENCH_DIR/bare.fdb" && { gfix -online "$BENCH_DIR/bare.fdb" || true; }
}
tool=()
bare=()
estimates=()
for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then
        tool+=("$(ms tool_run)"); bare+=("$(ms bare_run)")
    else
        bare+=("$(ms bare_run)"); tool+=("$(ms tool_run)")
    fi
    # The first estimate of the time left, and when it was given, against when the data ended
    # (the first line of the index phase), in seconds.
    estimates+=("$(tr '\r' '\n' <"$BENCH_DIR/tty.log" | awk '
        function seconds(t,   p) { split(t, p, ":"); return p[1] * 60 + p[2] }
        /zbývá/ && !first { match($0, /uplynulo [0-9:]+/); at = seconds(substr($0, RSTART + 9, RLENGTH - 9));
                            left = ($0 ~ /pár sekund/) ? 5 : 0
                            if (match($0, /asi [0-9]+ s/)) left = substr($0, RSTART + 4, RLENGTH - 6)
                            if (match($0, /asi [0-9]+ min/)) left = substr($0, RSTART + 4, RLENGTH - 8) * 60
                            first = 1 }
        /Vytvářím indexy/ && !ended { match($0, /uplynulo [0-9:]+/); end = seconds(substr($0, RSTART + 9, RLENGTH - 9)); ended = 1 }
        END { if (first && ended) printf "estimated %d s left at %d s, data ended at %d s (actually %d s left)\n", left, at, end, end - at }')")
    rm -f "$target" "$BENCH_DIR/bare.fdb"
done
tool_median=$(printf '%s\n' "${tool[@]}" | median)
bare_median=$(printf '%s\n' "${bare[@]}" | median)
echo "progress: obnova --batch on a terminal ${tool[*]} ms, median $tool_median"
echo "progress: gbak -r and gfix -online bare ${bare[*]} ms, median $bare_median"
echo "progress: ratio $(echo "scale=3; $tool_median / $bare_median" | bc)"
printf 'progress: %s\n' "${estimates[@]}"
