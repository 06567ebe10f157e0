#!/usr/bin/env bash
# Start-up: time from exec to the restore dialog being on screen under Xvfb, median of 10
# (target <= 250 ms).
source "$(dirname "$0")/common.sh"
start_xvfb
times=()
for i in $(seq 10); do
    t0=$(date +%s%N)
    "$program/obnova" "$program/zalohy/Firma.gbk" &
    pid=$!
    # xdotool's own --sync polls every half second; a tight loop sees the window within ms.
    until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do :; done
    t1=$(date +%s%N)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    times+=($(( (t1 - t0) / 1000000 )))
done
echo "start: ${times[*]} ms; median $(printf '%s\n' "${times[@]}" | median) ms"
