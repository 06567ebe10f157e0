#!/usr/bin/env bash
# Restore through a local Firebird server, three ways, on one backup of ROWS rows (default
# 400,000) with two indexes: the plain gbak command through the server (every record over the
# network protocol), gbak through the server's service manager with the backup streamed on its
# standard input, and `obnova --batch` with the server configured in Vorn.set. The last two
# alternate, RUNS times each (default 3). Prints the medians and the ratios: plain / tool
# (target >= 5) and tool / service manager (target <= 1.15). Needs root where no server answers
# on port 3050 (it starts Debian's, and stops it again by its process id).
source "$(dirname "$0")/common.sh"
rows=${ROWS:-400000}
runs=${RUNS:-3}
password=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/firebird/3.0/SYSDBA.password)
[ -n "$password" ] || { echo "server: no SYSDBA password in /etc/firebird/3.0/SYSDBA.password" >&2; exit 1; }

answers() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }
guard=""
server=""
if ! answers; then
    /usr/sbin/fbguard -daemon -forever -pidfile "$BENCH_DIR/server.pid"
    for _ in $(seq 300); do answers && break; sleep 0.1; done
    answers || { echo "server: the Firebird server never answered" >&2; exit 1; }
    server=$(cat "$BENCH_DIR/server.pid")
    guard=$(awk '{ print $4 }' "/proc/$server/stat")
fi
stop_server() {
    [ -n "$guard" ] && kill "$guard" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$BENCH_DIR"
}
trap stop_server EXIT

data=$BENCH_DIR/data-root/
mkdir -p "$data/data"
isql-fb -q <<SQL
create database '$BENCH_DIR/source.fdb';
create table firma (id integer not null primary key, nazev varchar(60), mesto varchar(40));
create index firma_nazev on firma (nazev);
set term ^;
execute block as declare i int = 0; begin while (i < $rows) do begin
insert into firma values (:i, 'firma ' || :i, 'mesto ' || mod(:i, 977)); i = i + 1; end end^
set term ;^
commit;
SQL
backup=$BENCH_DIR/zalohy/Firma.gbk
mkdir -p "$(dirname "$backup")"
gbak -b "$BENCH_DIR/source.fdb" "$backup"
rm -f "$BENCH_DIR/source.fdb"
echo "server: backup of $rows rows, two indexes: $(du -h "$backup" | cut -f1)"

printf '[IB]\nSYSDBA=\n%s=\nlocalhost=\nlocalhost:%s=\n%s=\n[GFIX]\nSYSDBA=\n%s=\n' \
    "$password" "$data" "$data" "$password" >"$program/data/Vorn.set"

ms() {
    local t0 t1
    t0=$(date +%s%N)
    "$@" >"$BENCH_DIR/last.log" 2>&1 </dev/null || { echo "server: $1 failed:" >&2; cat "$BENCH_DIR/last.log" >&2; exit 1; }
    t1=$(date +%s%N)
    echo $(( (t1 - t0) / 1000000 ))
}
plain_run() { gbak -r -user SYSDBA -password "$password" -REP "$backup" "localhost:$data/plain.fdb"; }
service_run() { gbak -r -user SYSDBA -password "$password" -REP -se localhost:service_mgr stdin "$data/service.fdb" <"$backup"; }
tool_run() { "$program/obnova" --batch "$backup" --no-safety-copy; }

plain=$(ms plain_run) || exit 1
echo "plain gbak through localhost: ${plain} ms"
services=()
tools=()
for run in $(seq "$runs"); do
    if (( run % 2 )); then
        s=$(ms service_run) || exit 1; t=$(ms tool_run) || exit 1
    else
        t=$(ms tool_run) || exit 1; s=$(ms service_run) || exit 1
    fi
    [ -f "$data/data/Firma/talux.gdb" ] || { echo "server: the tool restored nothing" >&2; exit 1; }
    echo "run $run: service manager ${s} ms, obnova --batch ${t} ms"
    services+=("$s")
    tools+=("$t")
done
service=$(printf '%s\n' "${services[@]}" | median)
tool=$(printf '%s\n' "${tools[@]}" | median)
echo "server: plain / tool $(awk -v a="$plain" -v b="$tool" 'BEGIN { printf "%.2f", a / b }')" \
     "(target >= 5), tool / service manager $(awk -v a="$tool" -v b="$service" 'BEGIN { printf "%.3f", a / b }')" \
     "(target <= 1.15); medians: tool ${tool} ms, service manager ${service} ms"
