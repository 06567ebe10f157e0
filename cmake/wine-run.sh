#!/bin/sh
# Runs a Windows program under Wine for CTest: WINE PROGRAM [ARGS...]. Its words go through a file
# and are passed on once it has ended, so that a Wine process started on its behalf (the prefix's
# services, its desktop), which keeps the handles it was given and may outlive it by minutes,
# never keeps CTest waiting for the end of the program's output.
wine=$1
shift
out=$(mktemp "${TMPDIR:-/tmp}/obnova-wine-run.XXXXXX") || exit 125
"$wine" "$@" >"$out" 2>&1 </dev/null
status=$?
cat "$out"
rm -f "$out"
exit $status
