# Shared set-up of the benchmarks: a release build and a program folder in $BENCH_DIR.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-run
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
(cd "$root" && cmake --preset run >/dev/null && cmake --build --preset run >/dev/null)
BENCH_DIR=$(mktemp -d /tmp/obnova-bench.XXXXXX)
source "$root/scripts/xvfb.sh"
trap 'rm -rf "$BENCH_DIR"; stop_xvfb' EXIT
"$root/scripts/make-sample" "$BENCH_DIR/program" "$build" >/dev/null
program=$BENCH_DIR/program

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

export QT_QPA_PLATFORM=xcb

# CPU seconds (user + system) a process has used so far.
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f\n", ($14 + $15) / hz }' "/proc/$1/stat"; }
