#!/usr/bin/env bash
# How close the estimate of the time left comes to the time really left, at 20, 40, 60 and 80 %
# of the restore's time: the tool's own RestoreProgress following the real gbak -r -v
# (progress_estimate), on backups of a table with its primary key and two indexes of SIZES rows
# (default 1, 3 and 6 million; made once and kept in ~/.cache/obnova-bench/, as following.sh
# makes them). Each size twice: with nothing known of the database, and with what the first
# restore took, as the tool keeps it for the next restore of the same database. Each size in two
# shapes (SHAPES, default "single many"): one table; and the same table after a one-row table
# with its primary key, whose index is built first (a firm's own row before its invoices).
# Each also with the times of a backup a hundred times smaller (made the same way, of SIZES/100
# rows) and of one a hundred times larger (the first restore's, its data and indexes a hundred
# times longer). SLOW=1: on a slow machine, gbak (and the estimate) held to a third of one core
# (a cgroup's CPU quota; needs root).
# Target: within 25 % of the time really left, or 10 s where less than 40 s are left.
source "$(dirname "$0")/common.sh"
sizes=${SIZES:-1000000 3000000 6000000}
shapes=${SHAPES:-single many}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/obnova-bench
mkdir -p "$cache" "$BENCH_DIR/lock"
export FIREBIRD_LOCK=$BENCH_DIR/lock
if [ "${SLOW:-0}" = 1 ]; then
    slow=/sys/fs/cgroup/cpu/obnova-bench-slow
    mkdir -p "$slow"
    echo 100000 >"$slow/cpu.cfs_period_us"
    echo 33333 >"$slow/cpu.cfs_quota_us"
    echo $$ >"$slow/cgroup.procs"
    echo "progress: held to a third of one core"
fi
make_backup() { # backup rows first
    local backup=$1 rows=$2 first=$3
    if [ ! -s "$backup" ]; then
        isql-fb -q <<SQL
create database '$BENCH_DIR/source.fdb' page_size 8192;
$first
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
    fi
}
for rows in $sizes; do
    for shape in $shapes; do
        backup=$cache/progress-$rows.gbk
        smaller=$cache/progress-$((rows / 100)).gbk
        first=""
        if [ "$shape" = many ]; then
            backup=$cache/progress-many-$rows.gbk
            smaller=$cache/progress-many-$((rows / 100)).gbk
            first="create table adresa (id integer not null primary key, ulice varchar(60));
insert into adresa values (1, 'Hlavni 1');"
        fi
        make_backup "$backup" "$rows" "$first"
        make_backup "$smaller" "$((rows / 100))" "$first"
        echo "progress: $rows rows, $shape table(s), $(du -h "$backup" | cut -f1) backup"
        "$build/bench/progress_estimate" "$backup" "$BENCH_DIR" "$smaller"
    done
done
