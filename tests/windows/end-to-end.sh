#!/usr/bin/env bash
# The Windows program end to end under Wine on a real X display: obnova.exe in an installed
# program folder, started with a backup on its command line and confirmed with the keyboard,
# restores through gbak.exe, a bridge to the host's
# real gbak; the restored database is read back with isql-fb on the host.
# Usage: end-to-end.sh CROSS_BUILD_DIR
set -uo pipefail
build=$(cd "${1:?usage: end-to-end.sh CROSS_BUILD_DIR}" && pwd)
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all LC_ALL=cs_CZ.UTF-8
# No desktop entries for the host user's menus from a test prefix.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
work=$(mktemp -d /tmp/obnova-wine-e2e.XXXXXX)
source "$(dirname "$0")/../../scripts/xvfb.sh"
cleanup() {
    timeout 60 wineserver -k 2>/dev/null
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb || { echo "FAILED: no X server"; exit 1; }

source "$(dirname "$0")/checks.sh"

rows() {  # rows DATABASE: rows of table firma, or -1
    local out
    out=$(echo 'select count(*) from firma;' | isql-fb -q "$1" 2>/dev/null) || { echo -1; return; }
    awk '/^ *[0-9]+ *$/ { print $1; exit }' <<<"$out"
}

inactive_indexes() {  # inactive_indexes DATABASE: how many of its own indexes are inactive
    echo 'select count(*) from rdb$indices where rdb$system_flag = 0 and rdb$index_inactive = 1;' |
        isql-fb -q "$1" 2>/dev/null | awk '/^ *[0-9]+ *$/ { print $1; exit }'
}

make_database() {  # make_database PATH ROWS (replacing what is there)
    mkdir -p "$(dirname "$1")"
    rm -f "$1"
    isql-fb -q -bail <<SQL >/dev/null
create database '$1';
create table firma (id integer not null primary key, nazev varchar(60));
set term ^;
execute block as declare i int = 0; begin while (i < $2) do begin
insert into firma values (:i, 'firma ' || :i); i = i + 1; end end^
set term ;^
commit;
SQL
}

make_backup() {  # make_backup PATH ROWS
    make_database "$work/tmp.fdb" "$2"
    gbak -b "$work/tmp.fdb" "$1" && rm -f "$work/tmp.fdb"
}

# A setup step that fails leaves nothing worth checking.
setup() {  # setup DESCRIPTION COMMAND...
    local what=$1
    shift
    "$@" || { echo "FAILED: setup: $what"; exit 1; }
}

# The program folder as an operator installs it (a blank in its name), with the bridges as gbak.exe
# (beside the program) and gfix.exe (in the data root, which is the program folder).
program="$work/Program obnova"
cmake --install "$build" --prefix "$program" >/dev/null || { echo "FAILED: install"; exit 1; }
cp "$build/tests/windows/gbak.exe" "$build/tests/windows/gfix.exe" "$build/tests/windows/isql.exe" "$program/"
backups="$work/zálohy"
mkdir -p "$backups"
setup "backup Firma.gbk" make_backup "$backups/Firma.gbk" 3
setup "backup base.gbk" make_backup "$backups/base.gbk" 5

window_status=0
notice=""
# A command run while the notice waits for its OK (the hold must have ended by then).
while_notice=""
# Run with the dialog found, before it is confirmed; and once confirmed, with the progress window.
before_confirm=""
while_progress=""
# restore_in_window ARGS...: starts obnova.exe, confirms with Tab and Enter, answers the notice
# with Enter; sets $notice to its caption and $window_status to the program's exit status.
restore_in_window() {
    notice=""
    wine "$program/obnova.exe" "$@" >/dev/null 2>&1 &
    local pid=$! id=""
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --name '^Obnova databáze' 2>/dev/null | head -n 1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    if [ -z "$id" ]; then
        echo "no restore dialog appeared"
        kill "$pid" 2>/dev/null
        window_status=-1
        return
    fi
    [ -n "$before_confirm" ] && eval "$before_confirm"
    xdotool windowfocus --sync "$id" key Tab key Return
    if [ -n "$while_progress" ]; then
        window_named '^Obnova dat' 300 >/dev/null
        eval "$while_progress"
    fi
    # xdotool matches names without regard to case: the caption is read back exactly.
    for _ in $(seq 1200); do
        id=$(xdotool search --onlyvisible --name '^(V pořádku|Chyba|Upozornění)$' 2>/dev/null |
            head -n 1)
        if [ -n "$id" ]; then
            notice=$(xdotool getwindowname "$id")
            break
        fi
        sleep 0.1
    done
    [ -n "$id" ] && [ -n "$while_notice" ] && eval "$while_notice"
    [ -n "$id" ] && xdotool windowfocus --sync "$id" key Return
    # The program ends once the notice is answered; two minutes at most.
    for _ in $(seq 1200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "obnova.exe did not end within two minutes of the notice ($notice)"
        kill "$pid" 2>/dev/null
    fi
    wait "$pid"
    window_status=$?
}

# started_caption DIR COMMAND_LINE: starts the program by that exact command line from DIR, reads
# the restore dialog's caption (ten seconds at most for it to show), then cancels with Esc.
started_caption() {
    local id="" caption=""
    (cd "$1" && bounded 120 "launch.exe to start the program" \
        wine "$build/tests/windows/launch.exe" "$2" >/dev/null 2>&1)
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name '^Obnova databáze' 2>/dev/null | head -n 1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { echo "no dialog"; return; }
    caption=$(xdotool getwindowname "$id")
    xdotool windowfocus --sync "$id" key Escape
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name '^Obnova databáze' >/dev/null 2>&1 || break
        sleep 0.1
    done
    echo "$caption"
}

inode() { stat -c %i "$1" 2>/dev/null; }
# What a run left beside a database: its own folders and its lock file.
leftovers() { find "$1" -maxdepth 1 \( -name '.obnova-*' -o -name '*.obnova-zamek' \) 2>/dev/null | wc -l; }

database="$program/data/Firma/talux.gdb"
# Password folders the runs left in Windows' temporary folder.
password_folders() { find "$WINEPREFIX/drive_c" -maxdepth 7 -name 'obnova-heslo-*' 2>/dev/null | wc -l; }

# 1. One backup with a safety copy of the database there: the restored file replaces the
# database, and the safety copy is the old file itself (a hard link, CreateHardLinkW). While the
# success notice waits, the lock is gone, the previous database is nobody's and the journal entry
# is written.
setup "database Firma" make_database "$database" 7
old_inode=$(inode "$database")
mkdir -p "$build/screenshots"
# The dialog, its success notice: pictures kept for looking at.
before_confirm='sleep 0.5; import -window root "$build/screenshots/restore-dialog.png" 2>/dev/null'
while_notice='waiting_lock=$(leftovers "$program/data/Firma"); waiting_record=$(grep -q "outcome=restored" "$database.obnova-historie" && echo saved); import -window root "$build/screenshots/restore-success-notice.png" 2>/dev/null'
restore_in_window "$(winpath "$backups/Firma.gbk")"
while_notice=""
before_confirm=""
check "one backup: no lock while the notice waits" test "${waiting_lock:-x}" = 0
check "one backup: the journal entry is written before the notice" test "${waiting_record:-}" = saved
check "one backup: success notice" test "$notice" = "V pořádku"
check "one backup: exit status 0" test "$window_status" -eq 0
check "one backup: restored rows" test "$(rows "$database")" -eq 3
check "one backup: safety copy holds the database as it was" \
    test "$(rows "$program/data/Firma/zaltalux.gdb")" -eq 7
check "one backup: the safety copy is the old file itself" \
    test "$(inode "$program/data/Firma/zaltalux.gdb")" = "$old_inode"
check "one backup: nothing left beside the database" test "$(leftovers "$program/data/Firma")" -eq 0
# gbak reads the backup on its standard input (the part read is what the tool fed it), and its
# password from a file of the operator's own, gone once gbak has started.
check "one backup: ob.BAT records gbak's line, the password file masked, the backup as input" \
    grep -qF -- "-fetch_password ******** -REP stdin" "$program/ob.BAT"
check "one backup: no password folder is left in the temporary folder" test "$(password_folders)" -eq 0

# 2. A folder of two backups, unattended from the console companion.
setup "database Firma" make_database "$database" 7
folder_output=$(bounded 600 "obnova.com --batch to restore the folder" \
    wine "$program/obnova.com" --batch "$(winpath "$backups")" 2>&1)
folder_status=$?
check "folder: exit status 0 ($folder_output)" test "$folder_status" -eq 0
check "folder: Firma restored" test "$(rows "$database")" -eq 3
check "folder: after two restores nothing is left beside the database" \
    test "$(leftovers "$program/data/Firma")" -eq 0
check "folder: base restored to vorn.gdb" test "$(rows "$program/data/base/vorn.gdb")" -eq 5
check "folder: the console shows what was restored" grep -q "Obnoveno: .*base.gbk" <<<"$folder_output"

# 2b. A folder of eight restored in parallel, none of their databases there yet: every backup is
# restored, each job writing its own record (Windows refuses to replace a file that another job
# is replacing at that moment).
parallel="$work/osm záloh"
mkdir -p "$parallel"
for i in 1 2 3 4 5 6 7 8; do cp "$backups/Firma.gbk" "$parallel/Firma$i.gbk"; done
parallel_output=$(bounded 600 "obnova.com --batch --jobs 8 to restore eight backups at once" \
    wine "$program/obnova.com" --batch "$(winpath "$parallel")" --jobs 8 2>&1)
parallel_status=$?
check "eight at once: exit status 0 ($parallel_output)" test "$parallel_status" -eq 0
for i in 1 2 3 4 5 6 7 8; do
    check "eight at once: Firma$i restored" test "$(rows "$program/data/Firma$i/talux.gdb")" -eq 3
    check "eight at once: Firma$i has its own record" grep -qF "Firma$i.gbk" "$program/ob.Firma$i.gbk.BAT"
done

# 3. The database held open by a Windows process with read sharing only, as Firebird's server.
setup "database Firma" make_database "$database" 7
cp "$database" "$work/before.gdb"
held_inode=$(inode "$database")
wine "$build/tests/helpers/printargs.exe" --hold "$(winpath "$database")" 60000 >"$work/held" 2>&1 &
holder=$!
for _ in $(seq 100); do grep -q held "$work/held" 2>/dev/null && break; sleep 0.1; done
restore_in_window "$(winpath "$backups/Firma.gbk")"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
check "held open: the locked-file notice" test "$notice" = "Chyba"
check "held open: exit status 1" test "$window_status" -eq 1
check "held open: the database is untouched" cmp -s "$database" "$work/before.gdb"
check "held open: the database is the same file" test "$(inode "$database")" = "$held_inode"

# 4. A backup that does not exist, named on the command line: the dialog says so and cannot be
# confirmed. Enter on the check box (Shift+Tab from Storno) presses Potvrdit where it is on; here
# no notice may come of it, and Esc ends the program as Storno does (exit status 0: the operator
# chose not to restore).
wine "$program/obnova.exe" "$(winpath "$backups/Neni.gbk")" >/dev/null 2>&1 &
missing_pid=$!
missing_id=$(window_named '^Obnova databáze' 600)
missing_notice=""
if [ -n "$missing_id" ]; then
    xdotool windowfocus --sync "$missing_id" key shift+Tab key Return
    # Five seconds for a notice that must not come.
    for _ in $(seq 50); do
        missing_notice=$(xdotool search --onlyvisible --name '^(V pořádku|Chyba|CHYBA|Upozornění)$' 2>/dev/null | head -n 1)
        [ -n "$missing_notice" ] && break
        sleep 0.1
    done
    xdotool windowfocus --sync "$missing_id" key Escape
fi
for _ in $(seq 600); do kill -0 "$missing_pid" 2>/dev/null || break; sleep 0.1; done
kill "$missing_pid" 2>/dev/null
wait "$missing_pid"
missing_status=$?
check "missing backup: the dialog appeared" test -n "$missing_id"
check "missing backup: Enter confirms nothing (no notice)" test -z "$missing_notice"
check "missing backup: Esc ends it as Storno does (exit status 0)" test "$missing_status" -eq 0
check "missing backup: the database is untouched" cmp -s "$database" "$work/before.gdb"

# 5. gbak fails: a backup cut short. The database stays, the same file.
setup "backup to cut" make_backup "$work/cela.gbk" 20000
head -c "$(($(stat -c %s "$work/cela.gbk") / 2))" "$work/cela.gbk" >"$backups/Rozbita.gbk"
setup "database Rozbita" make_database "$program/data/Rozbita/talux.gdb" 7
broken_inode=$(inode "$program/data/Rozbita/talux.gdb")
while_notice='import -window root "$build/screenshots/restore-failure-notice.png" 2>/dev/null'
restore_in_window "$(winpath "$backups/Rozbita.gbk")"
while_notice=""
check "failed gbak: the failure notice" test "$notice" = "CHYBA"
check "failed gbak: exit status 1" test "$window_status" -eq 1
check "failed gbak: nothing half-made is left" test "$(leftovers "$program/data/Rozbita")" -eq 0
check "failed gbak: the database is the same file with its rows" \
    test "$(inode "$program/data/Rozbita/talux.gdb"):$(rows "$program/data/Rozbita/talux.gdb")" \
    = "$broken_inode:7"
check "failed gbak: no safety copy was taken" test ! -e "$program/data/Rozbita/zaltalux.gdb"
kept_rozbita=$(find "$program/data/Rozbita" -maxdepth 1 -name 'obnovena-data-*' | head -n 1)
check "failed gbak: what came back is kept beside the database" test -f "$kept_rozbita/talux.gdb"
check "failed gbak: the kept data open (brought online), with their description" \
    test "$(rows "$kept_rozbita/talux.gdb")" -gt 0 -a -f "$kept_rozbita/co-se-obnovilo.txt"
rm -rf "$kept_rozbita"

# 5b. A backup damaged in a way gbak reads past in silence (64 KiB zeroed, as a disk or a copy
# damages a file): verified and restored, never whole, never replacing the database; the notice
# in the window is kept as a picture for whoever looks at it.
setup "backup to damage" make_backup "$backups/Poskozena.gbk" 50000
dd if=/dev/zero of="$backups/Poskozena.gbk" bs=65536 count=1 conv=notrunc \
    seek=$(($(stat -c %s "$backups/Poskozena.gbk") / 65536 / 5)) 2>/dev/null
damaged_verified=$(bounded 300 "obnova.com --verify to verify a damaged backup" \
    wine "$program/obnova.com" --verify "$(winpath "$backups/Poskozena.gbk")" 2>&1)
damaged_verify_status=$?
check "damaged: the verification exits 1 ($damaged_verified)" test "$damaged_verify_status" -eq 1
check "damaged: the verification says it cannot be restored whole" \
    grep -qF "Zálohu nelze obnovit bez chyb." <<<"$damaged_verified"
check "damaged: the verification names the hole" grep -qF "samých nul" <<<"$damaged_verified"
check "damaged: the verification tells the table as it came back" \
    grep -qF "Tabulka FIRMA:" <<<"$damaged_verified"
setup "database Poskozena" make_database "$program/data/Poskozena/talux.gdb" 7
damaged_inode=$(inode "$program/data/Poskozena/talux.gdb")
damaged_restored=$(bounded 300 "obnova.com --batch to restore a damaged backup" \
    wine "$program/obnova.com" --batch "$(winpath "$backups/Poskozena.gbk")" --no-safety-copy 2>&1)
damaged_status=$?
check "damaged: the restore exits 1 ($damaged_restored)" test "$damaged_status" -eq 1
check "damaged: the database is the same file with its rows" \
    test "$(inode "$program/data/Poskozena/talux.gdb"):$(rows "$program/data/Poskozena/talux.gdb")" \
    = "$damaged_inode:7"
check "damaged: what came back is kept and told" \
    grep -qF "Obnovená data jsou uložena v souboru:" <<<"$damaged_restored"
mkdir -p "$build/screenshots"
while_notice='import -window root "$build/screenshots/damaged-backup-notice.png" 2>/dev/null'
restore_in_window "$(winpath "$backups/Poskozena.gbk")"
while_notice=""
check "damaged: the window's notice is the failure notice" test "$notice" = "CHYBA"
check "damaged: the window replaced nothing" \
    test "$(inode "$program/data/Poskozena/talux.gdb")" = "$damaged_inode"

# 6. Czech letters in the database's folder: every name must reach gbak and the file calls whole.
setup "backup Účetní.gbk" make_backup "$backups/Účetní.gbk" 4
setup "database Účetní" make_database "$program/data/Účetní/talux.gdb" 7
restore_in_window "$(winpath "$backups/Účetní.gbk")"
check "Czech folder: success notice" test "$notice" = "V pořádku"
check "Czech folder: restored rows" test "$(rows "$program/data/Účetní/talux.gdb")" -eq 4

# 7. Started the ways Windows starts it, with nothing after the program's own name: no backup.
win_program=$(winpath "$program")
for line in "\"$win_program\\.\\obnova.exe\"" "\"$win_program\\OBNOVA.EXE\"" "obnova" "obnova.exe" \
    "\"$(sed 's|\\|/|g' <<<"$win_program")/obnova.exe\""; do
    check "started as $line: no backup" test "$(started_caption "$program" "$line")" = "Obnova databáze "
done
check "started with a backup after its name: that backup" \
    test "$(started_caption "$program" "\"$win_program\\obnova.exe\" \"$(winpath "$backups/Firma.gbk")\"")" \
    = "Obnova databáze $(winpath "$backups/Firma.gbk")"
# "/?" is how Windows users ask for help; every line fits an 80-column console.
help=$(bounded 120 "obnova.com /? to print its help" wine "$program/obnova.com" '/?' 2>&1)
check "obnova.com /? shows the help" grep -q '^Použití: obnova' <<<"$help"
check "the help fits 80 columns" test "$(tr -d '\r' <<<"$help" | LC_ALL=C.UTF-8 wc -L)" -le 79

# 8. Names the code pages lack: an en dash (not in the console's 852) in the backup's folder, and
# a Cyrillic letter (in neither 852 nor 1250) in it and in the database's name. The record holds
# them exactly; gbak, which takes its arguments in the ANSI code page, gets short names.
odd="$work/Zálohy – prosinec ж"
mkdir -p "$odd"
setup "backup Pokladna ж.gbk" make_backup "$odd/Pokladna ж.gbk" 6
odd_output=$(bounded 300 "obnova.com --batch to restore a backup of an odd name" \
    wine "$program/obnova.com" --batch "$(winpath "$odd/Pokladna ж.gbk")" 2>&1)
check "odd names: restored ($odd_output)" test "$(rows "$program/data/Pokladna ж/talux.gdb")" -eq 6
check "odd names: the record switches cmd.exe to UTF-8" \
    grep -q '^@chcp 65001' "$program/ob.BAT"
check "odd names: the record holds the folder exactly" grep -qF "Zálohy – prosinec ж" "$program/ob.BAT"

# 9. Firebird as its own installer leaves it: no gbak.exe beside the program, no gfix.exe in the
# data root; the tools stand in Firebird's folder, which Firebird registered (64-bit view), or a
# 32-bit Firebird 2.5 registered in the 32-bit view with its tools in bin\, or only Firebird's
# default folder. The record names the tool that ran.
instances='HKLM\SOFTWARE\Firebird Project\Firebird Server\Instances'
unregister() {
    for view in 32 64; do wine reg delete 'HKLM\SOFTWARE\Firebird Project' /f /reg:$view >/dev/null 2>&1; done
}
drive_c="$WINEPREFIX/drive_c"
fb3="$drive_c/Program Files/Firebird/Firebird_3_0"
fb25="$drive_c/FB25"
rm -f "$program/gbak.exe" "$program/gfix.exe" "$program/isql.exe"
# Firebird's installer puts the engine's root (firebird.conf, intl\, plugins\) beside its tools;
# here the host's engine files, which the bridged tools run under the root they are given.
engine_root=$(ls -d /usr/lib/*/firebird/3.0 | head -n 1)
restore_with_firebird() {  # restore_with_firebird DESCRIPTION TOOL_FOLDER WINDOWS_TOOL_FOLDER [root]
    local what=$1 folder=$2 windows=$3 root=${4:-}
    mkdir -p "$folder"
    cp "$build/tests/windows/gbak.exe" "$build/tests/windows/gfix.exe" "$build/tests/windows/isql.exe" "$folder/"
    if [ -n "$root" ]; then
        cp -L "$engine_root/firebird.conf" "$engine_root/firebird.msg" "$engine_root/plugins.conf" "$folder/"
        mkdir -p "$folder/intl" "$folder/plugins"
        cp -L "$engine_root/intl/"* "$folder/intl/"
        cp -L "$engine_root/plugins/"* "$folder/plugins/"
    fi
    setup "database Firma" make_database "$database" 7
    local output status
    output=$(bounded 300 "obnova.com --batch with $what" \
        wine "$program/obnova.com" --batch "$(winpath "$backups/Firma.gbk")" 2>&1)
    status=$?
    check "$what: restored unattended ($output)" test "$status:$(rows "$database")" = "0:3"
    check "$what: the record names the tool that ran" \
        grep -qiF "\"$windows\\gbak.exe\"" "$program/ob.BAT"
    if [ -n "$root" ]; then
        check "$what: the indexes built at once under the engine's own root ($(head -n 1 "$program/ob.log"))" \
            grep -q "^obnova: gbak obnovuje data s neaktivními indexy" <(head -n 1 "$program/ob.log")
        check "$what: every index active" test "$(inactive_indexes "$database")" -eq 0
        check "$what: nothing of the engine's root is left in the temporary folder" \
            test "$(find "$drive_c/users" -maxdepth 6 -name 'obnova-firebird-*' | wc -l)" -eq 0
    else
        check "$what: gbak builds the indexes, and the log says why ($(head -n 1 "$program/ob.log"))" \
            grep -q "^obnova: u programu gbak není kořen Firebirdu" <(head -n 1 "$program/ob.log")
    fi
    setup "database Firma" make_database "$database" 7
    restore_in_window "$(winpath "$backups/Firma.gbk")"
    check "$what: restored in the window" test "$notice:$(rows "$database")" = "V pořádku:3"
    rm -rf "$folder"
}
unregister
wine reg add "$instances" /v DefaultInstance /d 'C:\Program Files\Firebird\Firebird_3_0\' /f /reg:64 >/dev/null 2>&1
restore_with_firebird "Firebird 3 registered" "$fb3" 'C:\Program Files\Firebird\Firebird_3_0' root
unregister
wine reg add "$instances" /v DefaultInstance /d 'C:\FB25' /f /reg:32 >/dev/null 2>&1
restore_with_firebird "32-bit Firebird 2.5 registered" "$fb25/bin" 'C:\FB25\bin'
unregister
restore_with_firebird "Firebird 3 in its default folder" "$fb3" 'C:\Program Files\Firebird\Firebird_3_0' root
# Nowhere: the notice names every place looked at, and nothing is touched.
setup "database Firma" make_database "$database" 7
nowhere_inode=$(inode "$database")
nowhere=$(bounded 120 "obnova.com --batch with no Firebird" \
    wine "$program/obnova.com" --batch "$(winpath "$backups/Firma.gbk")" 2>&1)
nowhere_status=$?
check "no Firebird: exit status 1" test "$nowhere_status" -eq 1
check "no Firebird: the notice says so ($nowhere)" \
    grep -qF "Nástroje Firebirdu (programy gbak a gfix) nebyly nalezeny." <<<"$nowhere"
check "no Firebird: the notice names the program folder" grep -qiF "$(winpath "$program")\\" <<<"$nowhere"
check "no Firebird: the notice names Windows' own folder (from PATH)" \
    grep -qiF 'C:\windows\system32\' <<<"$nowhere"
check "no Firebird: the database is the same file" test "$(inode "$database"):$(rows "$database")" = "$nowhere_inode:7"
check "no Firebird: nothing left beside the database" test "$(leftovers "$program/data/Firma")" -eq 0
# Back as the suites before expect it.
cp "$build/tests/windows/gbak.exe" "$build/tests/windows/gfix.exe" "$build/tests/windows/isql.exe" "$program/"

# 10. An old backup: Windows-1250 bytes in a UNICODE_FSS column, which gbak refuses and names the
# switch for; restored again with it through the bridge, the letters right.
old_text_backup() {  # old_text_backup PATH
    rm -f "$work/stary.fdb"
    isql-fb -q -bail <<SQL >/dev/null || return 1
create database '$work/stary.fdb' default character set UNICODE_FSS;
create table firma (id integer not null primary key, nazev varchar(60) character set UNICODE_FSS);
insert into firma values (1, 'ZNACKAXY');
commit;
SQL
    gbak -b "$work/stary.fdb" "$1" && rm -f "$work/stary.fdb" &&
        perl -0777 -pi -e 's/ZNACKAXY/\xC8\xE8\x9A\xE1CKAX/' "$1"
}
setup "backup Stary.gbk" old_text_backup "$backups/Stary.gbk"
old_output=$(bounded 300 "obnova.com --batch to restore an old backup" \
    wine "$program/obnova.com" --batch "$(winpath "$backups/Stary.gbk")" 2>&1)
old_status=$?
check "old text: restored ($old_output)" test "$old_status" -eq 0
check "old text: the letters read back right" \
    grep -q "ČčšáCKAX" <<<"$(echo 'select nazev from firma;' | isql-fb -q -ch UTF8 "$program/data/Stary/talux.gdb" 2>&1)"
check "old text: the record names the conversion" grep -qF -- "-fix_fss_data WIN1250" "$program/ob.BAT"
check "old text: the notice says it was converted" grep -qF "převeden z kódové stránky WIN1250" <<<"$old_output"

# 10b. A large backup in the window: its progress window, kept as a picture; and a verification
# in the window, its report kept as one.
setup "large backup" make_backup "$backups/Velka.gbk" 1500000
while_progress='sleep 2; import -window root "$build/screenshots/restore-progress.png" 2>/dev/null'
restore_in_window "$(winpath "$backups/Velka.gbk")"
while_progress=""
check "large backup: restored in the window" test "$notice" = "V pořádku"
wine "$program/obnova.exe" --verify-window "$(winpath "$backups/Firma.gbk")" >/dev/null 2>&1 &
verify_pid=$!
# The good backup's report; "Ověření zálohy" is also the caption of its progress window.
report=$(window_named '^Záloha ověřena$' 1200)
check "verify in the window: its report" test -n "$report"
if [ -n "$report" ]; then
    sleep 0.5
    import -window root "$build/screenshots/verification-report.png" 2>/dev/null
    xdotool windowfocus --sync "$report" key Return 2>/dev/null
fi
end_started "$verify_pid" 300

# 11. A backup verified unattended: restored where no database lives, checked, reported, gone.
verified=$(bounded 300 "obnova.com --verify to verify Firma.gbk" \
    wine "$program/obnova.com" --verify "$(winpath "$backups/Firma.gbk")" 2>&1)
verified_status=$?
check "verify: exit status 0 ($verified)" test "$verified_status" -eq 0
check "verify: the report says it restores whole" grep -qF "Záloha je v pořádku, lze ji obnovit" <<<"$verified"
cut_verified=$(bounded 300 "obnova.com --verify to verify a cut backup" \
    wine "$program/obnova.com" --verify "$(winpath "$backups/Rozbita.gbk")" 2>&1)
cut_status=$?
check "verify: a cut backup exits 1 ($cut_verified)" test "$cut_status" -eq 1
check "verify: nothing is left in the temporary folder" \
    test "$(find "$WINEPREFIX/drive_c" -maxdepth 7 -name 'obnova-overeni-*' 2>/dev/null | wc -l)" -eq 0
check "verify: no database of the backup's name was made" test ! -e "$program/data/Rozbita/zaltalux.gdb"

# 12. A restore of ten seconds and more in a real console (obnova.com, nothing redirected): the
# progress line while gbak runs and "Obnoveno:" at its end; then Ctrl+C in the middle of it: exit
# status 130, the database the same file with its rows, nothing left beside it.
setup "backup Velka.gbk" make_backup "$backups/Velka.gbk" 5000000
console_run() {  # console_run ARGUMENTS EXPECTED [WHILE_RUNNING [CTRL_C_AFTER_MS]]
    bounded 400 "console_check.exe to run obnova.com in a console" \
        wine "$build/tests/windows/console_check.exe" "$(winpath "$program/obnova.com")" "$@" 2>&1
}
velka=$(winpath "$backups/Velka.gbk")
started=$(date +%s)
console=$(console_run "--batch \"$velka\"" "Obnoveno:" "uplynulo")
console_status=$?
took=$(($(date +%s) - started))
check "console: the progress line while gbak runs and Obnoveno: at its end ($console)" \
    test "$console_status" -eq 0
check "console: exit status 0" test "$(head -n 1 <<<"$console" | tr -d '\r')" = 0
check "console: the restore took ten seconds or more (${took} s)" test "$took" -ge 10
setup "database Velka" make_database "$program/data/Velka/talux.gdb" 7
velka_inode=$(inode "$program/data/Velka/talux.gdb")
stopped=$(console_run "--batch \"$velka\"" "Obnova byla přerušena." "" 5000)
stopped_status=$?
check "console: Ctrl+C stops the restore ($stopped)" test "$stopped_status" -eq 0
check "console: Ctrl+C gives exit status 130" test "$(head -n 1 <<<"$stopped" | tr -d '\r')" = 130
# The host's gbak behind the bridge is not Windows' to end: it is waited for, by its folder.
for _ in $(seq 1200); do
    pgrep -f "$program/data/Velka/.obnova-" >/dev/null 2>&1 || break
    sleep 0.1
done
check "console: after Ctrl+C the database is the same file with its rows" \
    test "$(inode "$program/data/Velka/talux.gdb"):$(rows "$program/data/Velka/talux.gdb")" = "$velka_inode:7"
check "console: after Ctrl+C nothing is left beside the database" \
    test "$(leftovers "$program/data/Velka")" -eq 0

# 13. Undo from the console companion and from the window: the newest kept database comes back,
# the one it replaces is kept under a dated name, and the journal tells of it.
setup "database Firma" make_database "$database" 7
restore_in_window "$(winpath "$backups/Firma.gbk")"
check "undo: a restore first ($notice)" test "$notice:$(rows "$database")" = "V pořádku:3"
undo_output=$(bounded 300 "obnova.com --undo to put the previous database back" \
    wine "$program/obnova.com" --undo "$(winpath "$program/data/Firma")" 2>&1)
undo_status=$?
check "undo from the console: exit status 0 ($undo_output)" test "$undo_status" -eq 0
check "undo from the console: the previous database is back" test "$(rows "$database")" -eq 7
check "undo from the console: the restored one is kept under a dated name" \
    test "$(find "$program/data/Firma" -maxdepth 1 -name 'zaltalux-*.gdb' | wc -l)" -ge 1
check "undo from the console: the journal tells of it" \
    grep -q "kind=undo" "$database.obnova-historie"
# In the window: the button beside the target (Tab from Storno past Potvrdit, Ověřit zálohu, the
# two choosers and the box), then Vrátit in its question (Alt+V), then OK on the notice.
undo_in_window() {
    notice=""
    wine "$program/obnova.exe" "$(winpath "$backups/Firma.gbk")" >/dev/null 2>&1 &
    local pid=$! id=""
    for _ in $(seq 600); do
        id=$(xdotool search --onlyvisible --name '^Obnova databáze' 2>/dev/null | head -n 1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { kill "$pid" 2>/dev/null; window_status=-1; return; }
    xdotool windowfocus --sync "$id" key Tab Tab Tab Tab Tab Tab space
    local question=""
    for _ in $(seq 300); do
        question=$(xdotool search --onlyvisible --name '^Potvrzení$' 2>/dev/null | head -n 1)
        [ -n "$question" ] && break
        sleep 0.1
    done
    [ -n "$question" ] && xdotool windowfocus --sync "$question" key alt+v
    for _ in $(seq 1200); do
        id=$(xdotool search --onlyvisible --name '^(V pořádku|Chyba|Upozornění)$' 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            notice=$(xdotool getwindowname "$id")
            break
        fi
        sleep 0.1
    done
    [ -n "$id" ] && xdotool windowfocus --sync "$id" key Return
    for _ in $(seq 1200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null
    wait "$pid"
    window_status=$?
}
undo_in_window
check "undo in the window: the notice ($notice)" test "$notice" = "V pořádku"
check "undo in the window: exit status 0" test "$window_status" -eq 0
check "undo in the window: the undone restore is back" test "$(rows "$database")" -eq 3
check "undo in the window: nothing left beside the database" test "$(leftovers "$program/data/Firma")" -eq 0

check "after every run: no password folder is left in the temporary folder" \
    test "$(password_folders)" -eq 0

echo "windows end to end: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
