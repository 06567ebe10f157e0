# Sourced: a private X server for the scripts and tests that need a display.
# start_xvfb: starts Xvfb on a display number it picks itself (-displayfd, so never another's
# display), waits ten seconds at most for it to answer, exports DISPLAY and keeps its process id
# in xvfb_pid. stop_xvfb stops that process, by its id.
start_xvfb() {
    local number_file
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    local number=""
    for _ in $(seq 100); do
        number=$(tr -dc '0-9' <"$number_file")
        [ -n "$number" ] && break
        sleep 0.1
    done
    rm -f "$number_file"
    if [ -z "$number" ]; then
        echo "Xvfb gave no display number within 10 s" >&2
        stop_xvfb
        return 1
    fi
    export DISPLAY=":$number"
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "Xvfb on $DISPLAY did not answer within 10 s" >&2
    stop_xvfb
    return 1
}

stop_xvfb() {
    # Quiet about what it stops (wait reports the signal), also under set -e.
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
    return 0
}
