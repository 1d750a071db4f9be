#!/usr/bin/env bash
# The whole program against the yardstick loop, function by function, on one
# cpu: newton integrating each function on [0, 1] in PARTS parts from the
# command line (-f TEXT -a 0 -b 1 -n PARTS), wall time, against
# bench/muparser_walk, the plain single-threaded loop that walks the same
# abscissae and evaluates the same function with a general-purpose parser.
# The functions are those of bench/evaluation_bench, (x)*(x)+(x) among them,
# which the loop writes as x*x+x. Every figure is the median of the
# rounds; the runs of one round go in a random order, so that a slower or
# faster spell of the machine touches all of them alike.
# With -o, another build of newton (an earlier commit's, say) is timed in
# the same rounds and shown beside, with its own ratio.
# Usage: tools/bench_loop_ratios.sh [-n rounds] [-p parts] [-c cpu] [-o other_newton]
#                                   [text=expression]...
#   defaults: 5 rounds, 10000000 parts, cpu 13, the functions below.
set -euo pipefail
rounds=5
parts=10000000
cpu=13
other=""
usage="usage: $0 [-n rounds] [-p parts] [-c cpu] [-o other_newton] [text=expression]..."
while getopts "n:p:c:o:" option; do
  case $option in
    n) rounds=$OPTARG ;;
    p) parts=$OPTARG ;;
    c) cpu=$OPTARG ;;
    o) other=$OPTARG ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

# The text as the editor writes it = the same order of operations in the
# parser's syntax (left to right without precedence: "a+b*c" is (a+b)*c).
pairs=("$@")
if [ ${#pairs[@]} -eq 0 ]; then
  pairs=(
    "x=x"
    "sen(x)+2=sin(x)+2"
    "((x+1)*2)=((x+1)*2)"
    "((x^2)*3)+1=((x^2)*3)+1"
    "cos(ln(x))=cos(ln(x))"
    "sen((x*3)+1)*2+cos(x)/5-ln(x+4)*2+12345=((((sin((x*3)+1)*2)+cos(x))/5)-ln(x+4))*2+12345"
    "(x)*(x)+(x)=x*x+x"
  )
fi

build=build/release
for program in "$build/newton" "$build/bench/muparser_walk"; do
  [ -x "$program" ] || { echo "build the release preset first, with libmuparser-dev ($program)" >&2; exit 1; }
done
[ -z "$other" ] || [ -x "$other" ] || { echo "no program $other" >&2; exit 1; }

# Wall time of a command on the cpu, in seconds; its output is dropped.
wall_time() {
  local start end
  start=$EPOCHREALTIME
  taskset -c "$cpu" "$@" >/dev/null
  end=$EPOCHREALTIME
  echo "$end $start" | awk '{ printf "%.6f", $1 - $2 }'
}

samples=$(mktemp)
trap 'rm -f "$samples"' EXIT
for ((round = 0; round < rounds; ++round)); do
  runs=()
  for p in "${!pairs[@]}"; do
    runs+=("$p newton" "$p loop")
    [ -z "$other" ] || runs+=("$p other")
  done
  while read -r p program; do
    text=${pairs[$p]%%=*} expression=${pairs[$p]#*=}
    case $program in
      newton) time=$(wall_time "$build/newton" -f "$text" -a 0 -b 1 -n "$parts") ;;
      other) time=$(wall_time "$other" -f "$text" -a 0 -b 1 -n "$parts") ;;
      *) time=$(wall_time "$build/bench/muparser_walk" "$parts" "$expression") ;;
    esac
    echo "$p $program $time" >>"$samples"
  done < <(printf '%s\n' "${runs[@]}" | shuf)
done

echo "cpu: $cpu, parts: $parts, rounds: $rounds (medians, ms)${other:+; other: $other}"
if [ -n "$other" ]; then
  printf '%-42s %9s %9s %9s %7s %7s\n' function other newton loop "other/l" ratio
else
  printf '%-42s %9s %9s %7s\n' function newton loop ratio
fi
for p in "${!pairs[@]}"; do
  awk -v key="$p" -v text="${pairs[$p]%%=*}" -v withOther="${other:+1}" '
    function median(kind,   n, i, j, t, v) {
      n = 0
      for (i = 1; i <= count[kind]; ++i) v[++n] = value[kind, i]
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    $1 == key { value[$2, ++count[$2]] = $3 * 1000 }
    END {
      newton = median("newton"); loop = median("loop")
      if (withOther) {
        before = median("other")
        printf "%-42s %9.1f %9.1f %9.1f %7.2f %7.2f\n", text, before, newton, loop, before / loop, newton / loop
      } else {
        printf "%-42s %9.1f %9.1f %7.2f\n", text, newton, loop, newton / loop
      }
    }' "$samples"
done
