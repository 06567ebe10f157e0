#!/usr/bin/env bash
# What following a restore costs gbak itself: `gbak -r -v` (every line of which the tool reads)
# against `gbak -r`, output to /dev/null, alternating which goes first, RUNS times each (default
# 9), after one warm-up of each. One backup of ROWS rows (default 3,000,000: 125 MB) with two
# indexes and a primary key, made once and kept in ~/.cache/obnova-bench/ (as progress.sh makes
# it); BACKUP=FILE restores that one instead. Prints both medians and their ratio (target <= 1.02;
# above it the tool would follow with -verbint instead of -v).
set -euo pipefail
rows=${ROWS:-3000000}
runs=${RUNS:-9}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/obnova-bench/progress-$rows.gbk
backup=${BACKUP:-$cache}
[ -s "$backup" ] || { echo "verbose: no backup $backup (bench/progress.sh makes it)" >&2; exit 1; }
work=$(mktemp -d /tmp/obnova-bench-verbose.XXXXXX)
lock=$work/lock
mkdir -p "$lock"
export FIREBIRD_LOCK=$lock
trap 'rm -rf "$work"' EXIT
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
run() {  # run [-v]: milliseconds of one restore
    local t0 t1
    rm -f "$work/r.fdb"
    t0=$(date +%s%N)
    gbak -r "$@" -REP "$backup" "$work/r.fdb" </dev/null >/dev/null 2>&1
    t1=$(date +%s%N)
    echo $(( (t1 - t0) / 1000000 ))
}
run >/dev/null
run -v >/dev/null
plain=()
verbose=()
for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then
        plain+=("$(run)"); verbose+=("$(run -v)")
    else
        verbose+=("$(run -v)"); plain+=("$(run)")
    fi
done
p=$(printf '%s\n' "${plain[@]}" | median)
v=$(printf '%s\n' "${verbose[@]}" | median)
echo "verbose: $(du -h "$backup" | cut -f1) backup, $runs alternating runs each"
echo "verbose: gbak -r    ${plain[*]} ms, median $p"
echo "verbose: gbak -r -v ${verbose[*]} ms, median $v"
echo "verbose: ratio $(echo "scale=4; $v / $p" | bc)"
