#!/usr/bin/env bash
# Start-up: time from exec to a window on screen under Xvfb, for obnova and for a bare Qt dialog
# with two controls, alternating, RUNS (default 15) each; prints both medians and their ratio
# (target <= 1.10).
source "$(dirname "$0")/common.sh"
start_xvfb
runs=${RUNS:-15}

# Milliseconds from exec to the first visible window of the program.
time_to_window() {
    local t0 t1 pid
    t0=$(date +%s%N)
    "$@" &
    pid=$!
    # xdotool's own --sync polls every half second; a tight loop sees the window within ms.
    until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null
            echo "start: $* ended (status $?) before its window was seen" >&2
            exit 1
        fi
    done
    t1=$(date +%s%N)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo $(((t1 - t0) / 1000000))
}

ours=()
bare=()
for i in $(seq "$runs"); do
    # Alternating, so that a slow spell of the machine falls on both.
    if [ $((i % 2)) -eq 0 ]; then
        ours+=("$(time_to_window "$program/obnova" "$program/zalohy/Firma.gbk")")
        bare+=("$(time_to_window "$build/bench/bare_dialog")")
    else
        bare+=("$(time_to_window "$build/bench/bare_dialog")")
        ours+=("$(time_to_window "$program/obnova" "$program/zalohy/Firma.gbk")")
    fi
done
ours_median=$(printf '%s\n' "${ours[@]}" | median)
bare_median=$(printf '%s\n' "${bare[@]}" | median)
echo "start: obnova ${ours[*]} ms; median $ours_median ms"
echo "start: bare Qt dialog ${bare[*]} ms; median $bare_median ms"
echo "start: ratio $(awk -v a="$ours_median" -v b="$bare_median" 'BEGIN { printf "%.2f", a / b }')"
