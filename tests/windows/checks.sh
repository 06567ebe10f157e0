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
