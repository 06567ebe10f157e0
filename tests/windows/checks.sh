# Shared by the Wine suites: counted checks and Wine's name for a host path.
passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok: $what"
    else
        failed=$((failed + 1))
        echo "FAILED: $what"
    fi
}

# A host path as the Windows program names it.
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

# bounded SECONDS WHAT COMMAND...: runs the command for SECONDS at most; one that takes longer
# is ended, and the suite says what it waited for. Its status is the command's (124 when ended).
bounded() {
    local seconds=$1 what=$2
    shift 2
    timeout -k 10 "$seconds" "$@"
    local status=$?
    [ "$status" -eq 124 ] && echo "gave up after $seconds s waiting for $what" >&2
    return "$status"
}

# window_named NAME_REGEX TENTHS: the first visible window whose name matches, waited for up to
# TENTHS tenths of a second; nothing where none came.
window_named() {
    local id=""
    for _ in $(seq "$2"); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    echo "$id"
}

# end_started PID TENTHS: waits up to TENTHS tenths of a second for a process this suite started
# to end by itself, then ends it by its id and reaps it.
end_started() {
    for _ in $(seq "$2"); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
