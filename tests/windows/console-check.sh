#!/usr/bin/env bash
# A Windows console needs a display under Wine: runs tests/windows/ConsoleCheck on a private X
# server. Usage: console-check.sh CONSOLE_CHECK.exe PROGRAM ARGUMENTS EXPECTED
set -uo pipefail
source "$(dirname "$0")/../../scripts/xvfb.sh"
trap 'wineserver -k 2>/dev/null; stop_xvfb' EXIT
start_xvfb || { echo "no X server for the console"; exit 1; }
# A Wine server the suites before left running (for its few seconds) has no display: the console
# needs one of its own, started with this X server.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
timeout 120 wine "$@"
