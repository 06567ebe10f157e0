#!/usr/bin/env bash
# One backup on every core: the tool's restore (obnova --batch, the split route: gbak with the
# indexes inactive, then the indexes built at once) against a plain embedded gbak -c of the same
# backup, alternating, ROUNDS times each (default 3), medians; on every core and under taskset on
# two. Shapes (made once with isql-fb and gbak, kept in ~/.cache/obnova-bench/):
#   many: 8 tables of MANY_ROWS rows (default 400,000), 3 indexes each (primary key, a name, a
#         descending date), 4 of them with a foreign key into the one before;
#   one:  one table of ONE_ROWS rows (default 3,000,000), its primary key and two indexes.
# SHAPES picks them (default "many one").
# The tool's time is the whole run: checks, the safety copy's rename, the count of what came back.
# Target: many at most 0.6 of gbak's time, one at most 0.8; on two cores no slower than gbak.
source "$(dirname "$0")/common.sh"
rounds=${ROUNDS:-3}
many_rows=${MANY_ROWS:-400000}
one_rows=${ONE_ROWS:-3000000}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/obnova-bench
mkdir -p "$cache" "$BENCH_DIR/lock"
export FIREBIRD_LOCK=$BENCH_DIR/lock

table_sql() { # name rows [foreign key target]
    local parent=${3:-}
    echo "create table $1 (id integer not null primary key, nazev varchar(100), datum date,"
    echo "  poznamka varchar(200), rodic integer);"
    echo "create index $1_nazev on $1 (nazev);"
    echo "create descending index $1_datum on $1 (datum);"
    [ -n "$parent" ] && echo "alter table $1 add constraint $1_fk foreign key (rodic) references $parent (id);"
    # A million rows a transaction: one of ten million slows down as it grows.
    echo "set term ^;"
    local from=0
    while [ "$from" -lt "$2" ]; do
        local to=$((from + 1000000 < $2 ? from + 1000000 : $2))
        echo "execute block as declare i int = $from; begin while (i < $to) do begin"
        echo "  insert into $1 values (:i, 'Firma ' || mod(:i * 7919, 5000) || ' s.r.o.',"
        echo "    dateadd(mod(:i, 3000) day to date '2015-01-01'), 'Pozn ' || uuid_to_char(gen_uuid()),"
        echo "    mod(:i, 1000)); i = i + 1; end end^"
        echo "commit^"
        from=$to
    done
    echo "set term ;^"
}

make_backup() { # shape backup
    [ -f "$2" ] && return
    local db=$BENCH_DIR/source.fdb
    rm -f "$db"
    {
        echo "create database '$db' page_size 8192;"
        if [ "$1" = many ]; then
            for t in 1 2 3 4 5 6 7 8; do
                if [ $((t % 2)) = 0 ]; then table_sql "t$t" "$many_rows" "t$((t - 1))"; else table_sql "t$t" "$many_rows"; fi
            done
        else
            table_sql faktura "$one_rows"
        fi
    } >"$BENCH_DIR/make.sql"
    isql-fb -q -i "$BENCH_DIR/make.sql"
    gbak -b "$db" "$2.part" && mv "$2.part" "$2"
    rm -f "$db"
}

seconds() { # command...: wall seconds
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

plain() { rm -f "$BENCH_DIR/plain.fdb"; $pin gbak -c "$1" "$BENCH_DIR/plain.fdb"; }
tool() { rm -rf "$program/data/$2"; $pin "$program/obnova" --batch "$1"; }

printf '| shape | cores | plain gbak -c (s) | obnova (s) | ratio |\n| --- | --- | --- | --- | --- |\n'
for shape in ${SHAPES:-many one}; do
    backup=$cache/one-backup-$shape-${many_rows}-${one_rows}.gbk
    make_backup "$shape" "$backup"
    cp "$backup" "$program/$shape.gbk"
    for cores in all 2; do
        pin=""
        [ "$cores" = 2 ] && pin="taskset -c 0,1"
        : >"$BENCH_DIR/p" && : >"$BENCH_DIR/t"
        for _ in $(seq "$rounds"); do
            seconds plain "$program/$shape.gbk" >>"$BENCH_DIR/p"
            seconds tool "$program/$shape.gbk" "$shape" >>"$BENCH_DIR/t"
        done
        p=$(median <"$BENCH_DIR/p")
        t=$(median <"$BENCH_DIR/t")
        printf '| %s (%s MB) | %s | %.1f | %.1f | %.2f |\n' "$shape" \
            "$(($(stat -c %s "$backup") / 1000000))" "$cores" "$p" "$t" "$(echo "$t / $p" | bc -l)"
    done
done
