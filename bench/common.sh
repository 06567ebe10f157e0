# Shared set-up of the benchmarks: a release build and a program folder in $BENCH_DIR.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-run
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
(cd "$root" && cmake --preset run >/dev/null && cmake --build --preset run >/dev/null)
BENCH_DIR=$(mktemp -d /tmp/obnova-bench.XXXXXX)
source "$root/scripts/xvfb.sh"
trap 'rm -rf "$BENCH_DIR"; stop_xvfb' EXIT
"$root/scripts/make-sample" "$BENCH_DIR/program" "$build" >/dev/null
program=$BENCH_DIR/program

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

export QT_QPA_PLATFORM=xcb

# CPU seconds (user + system) a process has used so far.
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f\n", ($14 + $15) / hz }' "/proc/$1/stat"; }

# indexed_backup ROWS: the path of a backup of table firma with ROWS rows, its primary key and
# two indexes; made once and kept in ~/.cache/obnova-bench/ for later runs (and verbose.sh).
indexed_backup() {
    local rows=$1
    local backup=${XDG_CACHE_HOME:-$HOME/.cache}/obnova-bench/progress-$rows.gbk
    if [ ! -s "$backup" ]; then
        mkdir -p "$(dirname "$backup")"
        isql-fb -q <<SQL >&2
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
        gbak -b "$BENCH_DIR/source.fdb" "$backup" >&2
        rm -f "$BENCH_DIR/source.fdb"
    fi
    echo "$backup"
}
