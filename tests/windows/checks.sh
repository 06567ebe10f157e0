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
