#!/usr/bin/env bash
# The whole program's run times, side by side: every command of a set is run
# once a round, in a random order, for several rounds, and the median wall
# time of each is shown with its ratio to the first of the set. So a slower
# or faster spell of the machine touches every command alike.
#
#   tools/bench_run_targets.sh [rounds]     (default 21)
#
# The sets:
#   yardstick  sen(x)+2 on [0, 1] in 10^7 parts on one core, against the
#              plain loop that walks the abscissae and evaluates the same
#              function with a general-purpose parser (bench/muparser_walk)
#   cores      10^8 parts of sen(x)+2 on one core, on two, and on all
#   comparison 10^7 parts of sen(x)+2 on all cores, with -c and without
set -euo pipefail
rounds=${1:-21}
build=build/release
newton=$build/newton
walk=$build/bench/muparser_walk
for program in "$newton" "$walk"; do
  [ -x "$program" ] || { echo "build the release preset first, with libmuparser-dev ($program)" >&2; exit 1; }
done
cores=$(nproc)
last=$((cores - 1))

# Median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs the named commands (the rest of the arguments, one string each)
# rounds times in random orders; prints each one's median in ms and its
# ratio to the first.
compare() {
  local title=$1
  shift
  local commands=("$@") dir
  dir=$(mktemp -d)
  for ((round = 0; round < rounds; ++round)); do
    for index in $(shuf -i 0-$((${#commands[@]} - 1))); do
      local start end
      start=$(date +%s%N)
      bash -c "${commands[index]}" >/dev/null
      end=$(date +%s%N)
      echo $(((end - start) / 1000)) >>"$dir/$index"
    done
  done
  echo "$title ($rounds rounds, median wall time)"
  local first=""
  for index in "${!commands[@]}"; do
    local ms
    ms=$(median <"$dir/$index" | awk '{ printf "%.2f", $1 / 1000 }')
    [ -z "$first" ] && first=$ms
    printf '  %9s ms  %6.3f  %s\n' "$ms" "$(awk -v a="$ms" -v b="$first" 'BEGIN { print a / b }')" "${commands[index]}"
  done
  rm -rf "$dir"
}

run() { echo "$newton -f 'sen(x)+2' -a 0 -b 1 -n $1 ${2:-}"; }

compare "yardstick: one core" \
  "taskset -c $last $walk 10000000" \
  "taskset -c $last $(run 10000000)"
compare "cores: 10^8 parts" \
  "taskset -c $last $(run 100000000)" \
  "taskset -c $((last - 1)),$last $(run 100000000)" \
  "$(run 100000000)"
compare "comparison: 10^7 parts, all $cores cores" \
  "$(run 10000000)" \
  "$(run 10000000 -c)"
