#!/usr/bin/env bash
# The Windows packages as an operator gets them: CPack's ZIP holds the program folder; the NSIS
# installer, run silently under Wine, installs for the operator alone into its default folder
# (%LOCALAPPDATA%\Programs\obnova), with Czech Start-menu shortcuts; the programs carry their
# icon and name; the installed console form answers --version and restores a backup (through the
# gbak bridge) in that folder on drive C:; an install over the install replaces it in place and
# keeps the operator's settings; a backup (*.gbk) opens with obnova, as Explorer opens a file
# double-clicked, and another program's claim on .gbk is left to it; the uninstaller removes the
# program, its shortcuts and its entries in the registry (the association among them, and only
# what it added), and leaves data\ as it was.
# Usage: installer.sh CROSS_BUILD_DIR
set -uo pipefail
build=$(cd "${1:?usage: installer.sh CROSS_BUILD_DIR}" && pwd)
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all LC_ALL=cs_CZ.UTF-8 DISPLAY=
# No desktop entries for the host user's menus from a test prefix.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
work=$(mktemp -d /tmp/obnova-wine-installer.XXXXXX)
folder=""
# The claims on .gbk this test makes (another program's among them) go with it: the prefix is
# shared with the other suites and with the next run.
forget_backup_type() {
    local key
    for key in 'HKCU\Software\Classes\.gbk' 'HKCU\Software\Classes\obnova.gbk' \
        'HKLM\Software\Classes\.gbk' 'HKLM\Software\Classes\obnova.gbk'; do
        timeout 120 wine reg delete "$key" /f >/dev/null 2>&1
    done
}
cleanup() {
    [ -n "$folder" ] && rm -rf "$folder"
    forget_backup_type
    timeout 60 wineserver -k 2>/dev/null
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/checks.sh"
source "$(dirname "$0")/../../scripts/xvfb.sh"

# The registry as Wine keeps it, written out (the server writes it when it ends).
registry() {
    bounded 120 "the Wine server to write the registry out" wineserver -w
    cat "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg"
}
# One key of the operator's classes as user.reg holds it (its values, one a line).
user_class() {
    bounded 120 "the Wine server to write the registry out" wineserver -w
    key="[Software\\\\Classes\\\\$1]" awk 'index($0, ENVIRON["key"] " ") == 1 { on = 1; next }
        on && /^$/ { exit } on && !/^#time=/' "$WINEPREFIX/user.reg"
}
uninstall_entries() { registry | grep -c '^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\obnova'; }
shortcuts() { find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name '*.lnk' \( -name 'Obnova*' -o -name 'Odinstalovat*' -o -name 'Uninstall*' \) 2>/dev/null; }

(cd "$build" && cpack -B "$work/packages" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
zip=$(ls "$work"/packages/*.zip)
installer=$(ls "$work"/packages/*.exe)
listing=$(unzip -l "$zip")
for f in obnova.exe obnova.com Qt6Core.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
    translations/qtbase_cs.qm data/Vorn.set; do
    check "ZIP holds $f" grep -q "/$f\$" <<<"$listing"
done
# The settings a Windows operator opens in Notepad: written for Windows.
settings=$(unzip -p "$zip" '*/data/Vorn.set')
check "shipped Vorn.set is UTF-8 with its mark" test "$(head -c 3 <<<"$settings" | od -An -tx1 | tr -d ' ')" = efbbbf
check "shipped Vorn.set has CR LF line ends" test "$(grep -c $'\r$' <<<"$settings")" -eq "$(wc -l <<<"$settings")"
check "shipped Vorn.set shows Windows paths" grep -q 'C:\\Firebird\\Data\\' <<<"$settings"
# An upgrade asks nothing in English and uninstalls nothing before the operator has confirmed.
script=$(find "$work/packages" -name project.nsi | head -n 1)
oninit=$(sed -n '/^Function .onInit/,/^FunctionEnd/p' "$script")
check "the installer asks no English question" test -z "$(grep 'is already installed' <<<"$oninit")"
check "the installer runs no uninstaller before the pages" test -z "$(grep ExecWait <<<"$oninit")"
check "the finish page starts the program by its plain path" \
    grep -qF '!define MUI_FINISHPAGE_RUN "$INSTDIR\obnova.exe"' "$script"

# 1. A silent install into the default folder, for the operator alone, where nothing owns .gbk.
forget_backup_type
bounded 300 "the installer to finish" wine "$installer" /S
check "installer ends with status 0" test $? -eq 0
folder=$(dirname "$(find "$WINEPREFIX/drive_c/users" -path '*AppData/Local/Programs/obnova/obnova.exe' | head -n 1)")
check "program installed in %LOCALAPPDATA%\\Programs\\obnova ($folder)" test -f "$folder/obnova.exe"
check "uninstaller installed" test -f "$folder/Odinstalovat.exe"
check "Start-menu shortcut" grep -q '/Obnova databáze.lnk$' <<<"$(shortcuts)"
check "the uninstaller's shortcut has a Czech name" grep -q '/Odinstalovat.lnk$' <<<"$(shortcuts)"
check "no English shortcut" test -z "$(shortcuts | grep '/Uninstall.lnk$')"
check "one uninstall entry" test "$(uninstall_entries)" -eq 1
entry=$(registry | sed -n '/^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\obnova/,/^$/p')
check "the uninstall entry is named Obnova databáze" grep -q '^"DisplayName"="Obnova datab' <<<"$entry"
check "the uninstall entry shows the program's icon" grep -q '^"DisplayIcon"=".*obnova.exe"' <<<"$entry"
check "the uninstall entry has a version" grep -q '^"DisplayVersion"="[0-9]' <<<"$entry"
check "the uninstall entry has a publisher" grep -q '^"Publisher"="' <<<"$entry"
for program in obnova.exe obnova.com; do
    check "$program carries its icon, name and version" \
        bounded 120 "version_check.exe" wine "$build/tests/windows/version_check.exe" "$(winpath "$folder/$program")" "Obnova databáze"
done
version=$(bounded 120 "obnova.com --version" wine "$folder/obnova.com" --version 2>&1)
check "console form answers --version ($version)" grep -q '^obnova ' <<<"$version"
# The backup type, for this operator: a double click opens it with obnova.
check ".gbk opens as obnova.gbk" grep -qx '@="obnova.gbk"' <<<"$(user_class .gbk)"
check ".gbk offers obnova under Open with" grep -qx '"obnova.gbk"=""' <<<"$(user_class '.gbk\\OpenWithProgids')"
check "obnova.gbk has its Czech name" grep -qx '@="Z\\xe1loha datab\\xe1ze Firebird"' <<<"$(user_class obnova.gbk)"
check "obnova.gbk shows the program's icon" grep -q '\\\\obnova.exe,0"$' <<<"$(user_class 'obnova.gbk\\DefaultIcon')"
command=$(user_class 'obnova.gbk\\shell\\open\\command')
check "obnova.gbk opens with \"...\\obnova.exe\" \"%1\" ($command)" \
    grep -qE '^@="\\"C:\\\\.*\\\\obnova\.exe\\" \\"%1\\""$' <<<"$command"

# "Ověřit zálohu" in Explorer's menu of every .gbk: the window verifying that backup.
verb=$(user_class 'SystemFileAssociations\\.gbk\\shell\\obnova.overit')
check "Explorer offers Ověřit zálohu on .gbk ($verb)" grep -qx '@="Ov\\x11b\\x159it z\\xe1lohu"' <<<"$verb"
verify_command=$(user_class 'SystemFileAssociations\\.gbk\\shell\\obnova.overit\\command')
check "Ověřit zálohu runs \"...\\obnova.exe\" --verify-window \"%1\" ($verify_command)" \
    grep -qE '^@="\\"C:\\\\.*\\\\obnova\.exe\\" --verify-window \\"%1\\""$' <<<"$verify_command"

# 2. A restore in the installed folder on drive C:, as the operator's console form runs it.
isql-fb -q -bail <<SQL >/dev/null
create database '$work/Firma.fdb';
create table firma (id integer);
insert into firma values (1);
insert into firma values (2);
commit;
SQL
gbak -b "$work/Firma.fdb" "$work/Firma.gbk"
cp "$build/tests/windows/gbak.exe" "$build/tests/windows/gfix.exe" "$build/tests/windows/isql.exe" "$folder/"
output=$(bounded 300 "obnova.com --batch to restore Firma.gbk" \
    wine "$folder/obnova.com" --batch "$(winpath "$work/Firma.gbk")" 2>&1)
check "installed program restores ($output)" test $? -eq 0
count=$(echo 'select count(*) from firma;' | isql-fb -q "$folder/data/Firma/talux.gdb" 2>/dev/null |
    awk '/^ *[0-9]+ *$/ { print $1; exit }')
check "restored database read back" test "${count:-0}" -eq 2

# 2b. A backup in a folder with a space in its name, opened as Explorer opens a file
# double-clicked (ShellExecuteEx, here through "start"): the restore dialog comes up on it. Wine
# 8 reads the machine's classes only, where Windows merges the operator's over them, so the
# operator's two keys are shown to it there for the while, as Windows' merged view shows them.
mkdir -p "$work/Moje zálohy"
cp "$work/Firma.gbk" "$work/Moje zálohy/Firma.gbk"
for key in .gbk obnova.gbk; do
    bounded 120 "reg export of $key" wine reg export "HKCU\\Software\\Classes\\$key" "$(winpath "$work/user-$key.reg")" /y >/dev/null 2>&1
    iconv -f UTF-16 -t UTF-8 "$work/user-$key.reg" |
        sed 's/^\[HKEY_CURRENT_USER\\Software\\Classes/[HKEY_LOCAL_MACHINE\\Software\\Classes/' >"$work/machine-$key.reg"
    bounded 120 "reg import of $key" wine reg import "$(winpath "$work/machine-$key.reg")" >/dev/null 2>&1
done
if start_xvfb; then
    # The installer's first page, as an operator sees it: its caption names the program as
    # Czech does; the picture is kept for looking at. Left by Esc and its question's Return.
    wine "$installer" >/dev/null 2>&1 &
    setup_pid=$!
    page=$(window_named '^Instalace programu Obnova databáze$' 300)
    check "the installer's caption is Instalace programu Obnova databáze" test -n "$page"
    if [ -n "$page" ]; then
        sleep 1
        mkdir -p "$build/screenshots"
        import -window root "$build/screenshots/installer-first-page.png" 2>/dev/null
        xdotool windowfocus --sync "$page" key Escape 2>/dev/null
        sleep 1
        question=$(xdotool search --onlyvisible --name '^Instalace programu Obnova databáze$' 2>/dev/null | tail -n 1)
        [ -n "$question" ] && xdotool windowfocus --sync "$question" key Return 2>/dev/null
    fi
    end_started "$setup_pid" 100
    bounded 120 "start to open the backup" wine cmd /c start "" "$(winpath "$work/Moje zálohy/Firma.gbk")" >/dev/null 2>&1
    check "start opens the backup" test $? -eq 0
    window=$(window_named '^Obnova databáze' 200)
    caption=$([ -n "$window" ] && xdotool getwindowname "$window")
    check "the restore dialog opens on the backup ($caption)" \
        test "$caption" = "Obnova databáze $(winpath "$work/Moje zálohy/Firma.gbk")"
    [ -n "$window" ] && xdotool windowfocus --sync "$window" key Escape
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name '^Obnova databáze' >/dev/null 2>&1 || break
        sleep 0.1
    done
    stop_xvfb
else
    check "an X server for the double click" false
fi
export DISPLAY=
for key in .gbk obnova.gbk; do
    bounded 120 "reg delete of $key" wine reg delete "HKLM\\Software\\Classes\\$key" /f >/dev/null 2>&1
done

# 3. An install over the install: found where it is, replaced in place, settings kept. Meanwhile
# another program has taken .gbk: it keeps it, and obnova stays under Open with.
bounded 120 "reg add of another program's .gbk" \
    wine reg add 'HKCU\Software\Classes\.gbk' /ve /d jiny.program /f >/dev/null 2>&1
echo "; upraveno obsluhou" >>"$folder/data/Vorn.set"
cp "$folder/data/Vorn.set" "$work/settings"
installed=$(stat -c %i "$folder/Qt6Core.dll")
bounded 300 "the installer to finish" wine "$installer" /S
check "second install ends with status 0" test $? -eq 0
# Upgraded in place, not uninstalled first: an installed file is written over, the same file.
check "the second install writes over the first, uninstalling nothing" \
    test "$(stat -c %i "$folder/Qt6Core.dll")" = "$installed"
check "the program is still in its folder" test -f "$folder/obnova.exe"
check "still one uninstall entry" test "$(uninstall_entries)" -eq 1
check "the second install keeps the settings" cmp -s "$folder/data/Vorn.set" "$work/settings"
check "the second install keeps the databases" test -f "$folder/data/Firma/talux.gdb"
check "the second install leaves .gbk to the other program" grep -qx '@="jiny.program"' <<<"$(user_class .gbk)"
check "the second install keeps obnova under Open with" grep -qx '"obnova.gbk"=""' <<<"$(user_class '.gbk\\OpenWithProgids')"

# 4. Uninstall: the program, its shortcuts, its registry entries and what it wrote beside itself
# go; data\ stays.
for record in ob.BAT ob.log ob.casy ob.zdroje ob.overeni ob.overeni.Firma.BAT ob.overeni.Firma.log; do
    echo "zapsal program" >"$folder/$record"
done
bounded 300 "the uninstaller to finish" wine "$folder/Odinstalovat.exe" /S "_?=$(winpath "$folder")"
rm -f "$folder/Odinstalovat.exe" "$folder/gbak.exe" "$folder/gfix.exe" "$folder/isql.exe"
check "uninstaller removes the program" test ! -e "$folder/obnova.exe"
check "uninstaller removes Qt" test ! -e "$folder/Qt6Core.dll"
check "uninstaller removes every shortcut" test -z "$(shortcuts)"
check "uninstaller removes the uninstall entry" test "$(uninstall_entries)" -eq 0
check "uninstaller removes the program's registry key" test -z "$(registry | grep '^\[Software\\\\obnova')"
check "uninstaller removes obnova.gbk" test -z "$(registry | grep '^\[Software\\\\Classes\\\\obnova\.gbk')"
check "uninstaller removes obnova from Open with" test -z "$(user_class '.gbk\\OpenWithProgids')"
check "uninstaller removes Ověřit zálohu" \
    test -z "$(registry | grep -i '^\[Software\\\\Classes\\\\SystemFileAssociations\\\\.gbk\\\\shell\\\\obnova')"
check "uninstaller leaves .gbk to the other program" grep -qx '@="jiny.program"' <<<"$(user_class .gbk)"
check "uninstaller keeps the settings" cmp -s "$folder/data/Vorn.set" "$work/settings"
check "uninstaller keeps the databases" test -f "$folder/data/Firma/talux.gdb"
check "uninstaller removes the program's records beside it" \
    test -z "$(find "$folder" -maxdepth 1 -name 'ob.*')"

echo "windows installer: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
