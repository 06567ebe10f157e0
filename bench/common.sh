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

# invoices_backup ROWS BACKUP: a backup of a table of invoices with ROWS rows, its primary key and
# two indexes, made with isql-fb and gbak.
invoices_backup() {
    rm -f "$BENCH_DIR/source.fdb" "$2"
    isql-fb -q <<SQL
create database '$BENCH_DIR/source.fdb';
create table faktura (id integer not null primary key, cislo varchar(20), firma varchar(100),
    castka numeric(15,2), datum date, poznamka varchar(200));
create index faktura_firma on faktura (firma);
create index faktura_datum on faktura (datum);
set term ^;
execute block as declare i int = 0; begin while (i < $1) do begin
insert into faktura values (:i, 'F' || :i, 'Firma ' || mod(:i * 7919, 5000) || ' s.r.o.',
    :i * 13.7, dateadd(mod(:i, 3000) day to date '2015-01-01'),
    'Poznamka k fakture ' || uuid_to_char(gen_uuid()));
i = i + 1; end end^
set term ;^
commit;
SQL
    gbak -b "$BENCH_DIR/source.fdb" "$2"
    rm -f "$BENCH_DIR/source.fdb"
}
