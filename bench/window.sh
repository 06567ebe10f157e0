#!/usr/bin/env bash
# The window while it waits: restores one backup whose gbak takes 20 s (the real gbak behind a
# 20 s pause) under Xvfb and reports the obnova process's CPU seconds per wall second while the
# progress window is up (target <= 0.005) and its peak resident memory (target <= 50 MB).
source "$(dirname "$0")/common.sh"
start_xvfb
printf '#!/bin/sh\n[ "$1" = -z ] && exec gbak -z\nsleep 20\nexec gbak "$@"\n' > "$program/gbak"
chmod +x "$program/gbak"
# The stand-in must find the real gbak on PATH, not itself.
export PATH=/usr/bin:/bin
"$program/obnova" "$program/zalohy/Firma.gbk" &
pid=$!
id=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
xdotool windowfocus --sync "$id" key Tab key Return
sleep 1
c0=$(cpu_seconds "$pid"); t0=$(date +%s%N)
sleep 18
c1=$(cpu_seconds "$pid"); t1=$(date +%s%N)
sleep 4
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
kill "$pid"
awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" \
    'BEGIN { w = (t1 - t0) / 1e9; printf "waiting cost: %.4f CPU s per wall s (%.2f CPU s in %.1f s)\n", (c1 - c0) / w, c1 - c0, w }'
awk -v kb="$peak" 'BEGIN { printf "footprint: peak RSS %.1f MB\n", kb / 1024 }'
