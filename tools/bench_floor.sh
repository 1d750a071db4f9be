#!/usr/bin/env bash
# The whole program against the floor of its work, both measured in the same
# session, interleaved, on the same cores:
#   run     newton integrating the function on [0, 1] in PARTS parts, through a
#           pipe, wall time
#   fixed   the same for 4 parts: starting, the dialogue, the report, exiting
#   step    the tight loop that walks the abscissae and sums them (the serial
#           path no run can shorten), from build/release/tools/serial_floor
#   eval    the evaluation of every point on one thread, from the same tool
#   floor   fixed + max(step, (eval + step) / cores)
# and prints run / floor. Every figure is the median of the repetitions; the
# runs of one repetition go in a random order.
# Usage: tools/bench_floor.sh [-n repetitions] [-p parts] [-c cpus]... [function]...
#   defaults: 9 repetitions, 10000000 parts, cpus 0, 0,1 and all of them,
#   functions sen(x)+2 and x (texts as the editor writes them).
set -euo pipefail
repetitions=9
parts=10000000
cpu_sets=()
while getopts "n:p:c:" option; do
  case $option in
    n) repetitions=$OPTARG ;;
    p) parts=$OPTARG ;;
    c) cpu_sets+=("$OPTARG") ;;
    *) echo "usage: $0 [-n repetitions] [-p parts] [-c cpus]... [function]..." >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
functions=("$@")
[ ${#functions[@]} -eq 0 ] && functions=("sen(x)+2" "x")
[ ${#cpu_sets[@]} -eq 0 ] && cpu_sets=(0 0,1 "0-$(($(nproc) - 1))")

build=build/release
for program in "$build/newton" "$build/tools/serial_floor"; do
  [ -x "$program" ] || { echo "build the release preset first ($program)" >&2; exit 1; }
done

# The element codes that enter a text in the editor's palette.
codes_of() {
  local text=$1 codes=""
  while [ -n "$text" ]; do
    case $text in
      sen\(*) codes+=" 17"; text=${text:4} ;;
      cos\(*) codes+=" 18"; text=${text:4} ;;
      tan\(*) codes+=" 19"; text=${text:4} ;;
      rad\(*) codes+=" 20"; text=${text:4} ;;
      ln\(*) codes+=" 23"; text=${text:3} ;;
      \(*) codes+=" 21"; text=${text:1} ;;
      \)*) codes+=" 22"; text=${text:1} ;;
      x*) codes+=" 11"; text=${text:1} ;;
      +*) codes+=" 12"; text=${text:1} ;;
      -*) codes+=" 13"; text=${text:1} ;;
      \**) codes+=" 14"; text=${text:1} ;;
      /*) codes+=" 15"; text=${text:1} ;;
      ^*) codes+=" 16"; text=${text:1} ;;
      0*) codes+=" 10"; text=${text:1} ;;
      [1-9]*) codes+=" ${text:0:1}"; text=${text:1} ;;
      *) echo "no palette element at: $text" >&2; exit 2 ;;
    esac
  done
  echo "$codes"
}

# The number of cpus in a taskset list such as 0,2-5.
cpu_count() {
  local count=0 range
  for range in ${1//,/ }; do
    if [[ $range == *-* ]]; then count=$((count + ${range#*-} - ${range%-*} + 1)); else count=$((count + 1)); fi
  done
  echo "$count"
}

# Wall time of newton on the given cpus integrating with the given input, in
# seconds.
time_newton() {
  local cpus=$1 input=$2 start end
  start=$EPOCHREALTIME
  printf '%b' "$input" | taskset -c "$cpus" "$build/newton" >/dev/null
  end=$EPOCHREALTIME
  echo "$end $start" | awk '{ printf "%.6f", $1 - $2 }'
}

samples=$(mktemp)
trap 'rm -f "$samples"' EXIT
for ((repetition = 0; repetition < repetitions; ++repetition)); do
  runs=()
  for f in "${!functions[@]}"; do
    for c in "${!cpu_sets[@]}"; do runs+=("$f $c"); done
  done
  while read -r f c; do
    function=${functions[$f]} cpus=${cpu_sets[$c]}
    codes=$(codes_of "$function")
    entry="1\n${codes// /\\n}\n24\n2\n0\n1\n"
    echo "$f $c run $(time_newton "$cpus" "${entry}${parts}\n2\n3\n")" >>"$samples"
    echo "$f $c fixed $(time_newton "$cpus" "${entry}4\n2\n3\n")" >>"$samples"
    taskset -c "${cpus%%[,-]*}" "$build/tools/serial_floor" "$function" "$parts" |
      awk -v key="$f $c" '$1 == "step" || $1 == "eval" { print key, $1, $2 }' >>"$samples"
  done < <(printf '%s\n' "${runs[@]}" | shuf)
done

echo "parts: $parts, repetitions: $repetitions (medians, ms)"
printf '%-12s %-8s %5s %9s %8s %8s %8s %8s %7s\n' function cpus cores run fixed step eval floor ratio
for f in "${!functions[@]}"; do
  for c in "${!cpu_sets[@]}"; do
    cores=$(cpu_count "${cpu_sets[$c]}")
    awk -v key="$f $c" -v cores="$cores" -v text="${functions[$f]}" -v cpus="${cpu_sets[$c]}" '
      function median(kind,   n, i, j, t, v) {
        n = 0
        for (i = 1; i <= count[kind]; ++i) v[++n] = value[kind, i]
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      }
      $1 " " $2 == key { value[$3, ++count[$3]] = $4 * 1000 }
      END {
        run = median("run"); fixed = median("fixed"); step = median("step"); eval = median("eval")
        parallel = (eval + step) / cores
        floor = fixed + (step > parallel ? step : parallel)
        printf "%-12s %-8s %5d %9.1f %8.1f %8.1f %8.1f %8.1f %7.2f\n", text, cpus, cores, run, fixed, step, eval, floor, run / floor
      }' "$samples"
  done
done
