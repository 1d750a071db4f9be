#!/usr/bin/env bash
# Whole-program figure: the program integrating sen(x)+2 on [0, 1] through a
# pipe, against a plain single-threaded loop that walks the same abscissae
# and evaluates sin(x)+2 with the yardstick expression parser.
# Usage: tools/bench_whole_program.sh [parts] [cores] (default 10000000, all)
# With cores given, both run on that many cores only (taskset).
set -euo pipefail
parts=${1:-10000000}
cores=${2:-}
build=build/release
[ -x "$build/newton" ] || { echo "build the release preset first" >&2; exit 1; }
pin=()
[ -n "$cores" ] && pin=(taskset -c "0-$((cores - 1))")

best() {  # best of three wall times of a command, in seconds
  local best=""
  for _ in 1 2 3; do
    local start end elapsed
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    elapsed=$(echo "$end - $start" | bc)
    if [ -z "$best" ] || [ "$(echo "$elapsed < $best" | bc)" = 1 ]; then best=$elapsed; fi
  done
  echo "$best"
}

run_newton() {
  printf '1\n17\n11\n22\n12\n2\n24\n2\n0\n1\n%s\n2\n3\n' "$parts" | "${pin[@]}" "$build/newton"
}

echo "cores: ${cores:-$(nproc)}, parts: $parts"
echo "newton:        $(best run_newton) s"
if [ -x "$build/bench/muparser_walk" ]; then
  echo "yardstick loop: $(best "${pin[@]}" "$build/bench/muparser_walk" "$parts") s"
else
  echo "yardstick loop: not built (install libmuparser-dev and reconfigure)"
fi
