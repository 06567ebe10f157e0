#!/usr/bin/env bash
# The Windows packages as an operator gets them: CPack's ZIP holds the program folder; the NSIS
# installer, run silently under Wine, installs for the operator alone into its default folder
# (%LOCALAPPDATA%\Programs\obnova), with Czech Start-menu shortcuts; the programs carry their
# icon and name; the installed console form answers --version and restores a backup (through the
# gbak bridge) in that folder on drive C:; an install over the install replaces it in place and
# keeps the operator's settings; the uninstaller removes the program, its shortcuts and its
# entries in the registry, and leaves data\ as it was.
# Usage: installer.sh CROSS_BUILD_DIR
set -uo pipefail
build=$(cd "${1:?usage: installer.sh CROSS_BUILD_DIR}" && pwd)
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all LC_ALL=cs_CZ.UTF-8 DISPLAY=
# No desktop entries for the host user's menus from a test prefix.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
work=$(mktemp -d /tmp/obnova-wine-installer.XXXXXX)
folder=""
cleanup() {
    [ -n "$folder" ] && rm -rf "$folder"
    timeout 60 wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/checks.sh"

# The registry as Wine keeps it, written out (the server writes it when it ends).
registry() {
    bounded 120 "the Wine server to write the registry out" wineserver -w
    cat "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg"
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

# 1. A silent install into the default folder, for the operator alone.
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

# 2. A restore in the installed folder on drive C:, as the operator's console form runs it.
isql-fb -q -bail <<SQL >/dev/null
create database '$work/Firma.fdb';
create table firma (id integer);
insert into firma values (1);
insert into firma values (2);
commit;
SQL
gbak -b "$work/Firma.fdb" "$work/Firma.gbk"
cp "$build/tests/windows/gbak.exe" "$build/tests/windows/gfix.exe" "$folder/"
output=$(bounded 300 "obnova.com --batch to restore Firma.gbk" \
    wine "$folder/obnova.com" --batch "$(winpath "$work/Firma.gbk")" 2>&1)
check "installed program restores ($output)" test $? -eq 0
count=$(echo 'select count(*) from firma;' | isql-fb -q "$folder/data/Firma/talux.gdb" 2>/dev/null |
    awk '/^ *[0-9]+ *$/ { print $1; exit }')
check "restored database read back" test "${count:-0}" -eq 2

# 3. An install over the install: found where it is, replaced in place, settings kept.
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

# 4. Uninstall: the program, its shortcuts and its registry entries go; data\ stays.
bounded 300 "the uninstaller to finish" wine "$folder/Odinstalovat.exe" /S "_?=$(winpath "$folder")"
rm -f "$folder/Odinstalovat.exe" "$folder/gbak.exe" "$folder/gfix.exe"
check "uninstaller removes the program" test ! -e "$folder/obnova.exe"
check "uninstaller removes Qt" test ! -e "$folder/Qt6Core.dll"
check "uninstaller removes every shortcut" test -z "$(shortcuts)"
check "uninstaller removes the uninstall entry" test "$(uninstall_entries)" -eq 0
check "uninstaller removes the program's registry key" test -z "$(registry | grep '^\[Software\\\\obnova')"
check "uninstaller keeps the settings" cmp -s "$folder/data/Vorn.set" "$work/settings"
check "uninstaller keeps the databases" test -f "$folder/data/Firma/talux.gdb"

echo "windows installer: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
