#!/usr/bin/env bash
# The Windows packages as an operator gets them: CPack's ZIP holds the program folder; the NSIS
# installer, run silently under Wine, installs for the operator alone, with a Start-menu
# shortcut; the installed console form answers --version and restores a backup (through the
# gbak bridge); the uninstaller removes the program and leaves data\ as it was.
# Usage: installer.sh CROSS_BUILD_DIR
set -uo pipefail
build=$(cd "${1:?usage: installer.sh CROSS_BUILD_DIR}" && pwd)
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all LC_ALL=cs_CZ.UTF-8 DISPLAY=
# No desktop entries for the host user's menus from a test prefix.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
work=$(mktemp -d /tmp/obnova-wine-installer.XXXXXX)
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

(cd "$build" && cpack -B "$work/packages" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
zip=$(ls "$work"/packages/*.zip)
installer=$(ls "$work"/packages/*.exe)
listing=$(unzip -l "$zip")
for f in obnova.exe obnova.com Qt6Core.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
    translations/qtbase_cs.qm data/Vorn.set; do
    check "ZIP holds $f" grep -q "/$f\$" <<<"$listing"
done

# NSIS takes /D= as the rest of its command line, unquoted: Wine would quote a blank.
folder="$work/programy/obnova"
wine "$installer" /S "/D=$(winpath "$folder")"
check "installer ends with status 0" test $? -eq 0
check "program installed" test -f "$folder/obnova.exe"
check "uninstaller installed" test -f "$folder/Odinstalovat.exe"
check "Start-menu shortcut" test -n "$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu*' \
    -name 'Obnova databáze.lnk' 2>/dev/null | head -n 1)"
version=$(wine "$folder/obnova.com" --version 2>&1)
check "console form answers --version ($version)" grep -q '^obnova ' <<<"$version"

# A restore in the installed folder, as the operator's console form runs it.
isql-fb -q <<SQL >/dev/null
create database '$work/Firma.fdb';
create table firma (id integer);
insert into firma values (1);
insert into firma values (2);
commit;
SQL
gbak -b "$work/Firma.fdb" "$work/Firma.gbk"
cp "$build/tests/windows/gbak.exe" "$build/tests/windows/gfix.exe" "$folder/"
output=$(wine "$folder/obnova.com" --batch "$(winpath "$work/Firma.gbk")" 2>&1)
check "installed program restores ($output)" test $? -eq 0
count=$(echo 'select count(*) from firma;' | isql-fb -q "$folder/data/Firma/talux.gdb" 2>/dev/null |
    awk '/^ *[0-9]+ *$/ { print $1; exit }')
check "restored database read back" test "${count:-0}" -eq 2

# The operator's settings and databases outlive the program.
echo "; upraveno obsluhou" >>"$folder/data/Vorn.set"
cp "$folder/data/Vorn.set" "$work/settings"
wine "$folder/Odinstalovat.exe" /S "_?=$(winpath "$folder")"
rm -f "$folder/Odinstalovat.exe" "$folder/gbak.exe" "$folder/gfix.exe"
check "uninstaller removes the program" test ! -e "$folder/obnova.exe"
check "uninstaller removes Qt" test ! -e "$folder/Qt6Core.dll"
check "uninstaller keeps the settings" cmp -s "$folder/data/Vorn.set" "$work/settings"
check "uninstaller keeps the databases" test -f "$folder/data/Firma/talux.gdb"

echo "windows installer: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
