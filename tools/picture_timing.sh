#!/usr/bin/env bash
# What the picture adds to a run's wall time: the one run of f on [0, 1]
# with the given number of parts, without --grafico and with it for each
# format, interleaved round by round so that a slower spell of a shared
# machine touches all alike; prints the median of each and its ratio to the
# run without the picture, and what the picture adds to it.
# Usage: tools/picture_timing.sh [parts] [rounds] [function] [cores]
# (default 10000000, 21, 'sen(x)+2', all cores; with cores given, every run
# is pinned to cores 0 to cores-1). NEWTON names the program to time
# (default build/release/newton), so that two builds can be timed side by
# side.
set -euo pipefail
parts=${1:-10000000}
rounds=${2:-21}
function=${3:-'sen(x)+2'}
cores=${4:-}
newton=${NEWTON:-build/release/newton}
[ -x "$newton" ] || { echo "$newton: build the release preset first, or name a program in NEWTON" >&2; exit 1; }
pin=()
[ -n "$cores" ] && pin=(taskset -c "0-$((cores - 1))")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

kinds=(none png svg pdf)
declare -A times
for ((round = 0; round < rounds; ++round)); do
  for kind in "${kinds[@]}"; do
    picture=()
    [ "$kind" != none ] && picture=(-g "$folder/somme.$kind")
    start=$(date +%s%N)
    "${pin[@]}" "$newton" -f "$function" -a 0 -b 1 -n "$parts" "${picture[@]}" >/dev/null
    end=$(date +%s%N)
    times[$kind]+="$(( (end - start) / 1000 )) "
  done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
base=$(echo "${times[none]}" | median)
echo "f(x) = $function on [0, 1], $parts parts, $rounds rounds, cores: ${cores:-$(nproc)}"
for kind in "${kinds[@]}"; do
  m=$(echo "${times[$kind]}" | median)
  awk -v k="$kind" -v m="$m" -v b="$base" \
    'BEGIN { printf "%-5s median %8.1f ms  ratio %.3f  added %6.1f ms\n", k, m / 1000, m / b, (m - b) / 1000 }'
done
