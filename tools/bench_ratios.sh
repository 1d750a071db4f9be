#!/usr/bin/env bash
# The per-point ratios between the evaluators: compiled batch against the
# yardstick parser and the textual path against the compiled batch, for each
# benchmark function, and the geometric mean of the first. Each time is the
# best of several repetitions, which keeps a shared machine's noise out.
# Usage: tools/bench_ratios.sh [repetitions] [core] (default 10, core 0).
# The repetitions of the benchmarks are interleaved at random, so that a
# slower or faster spell of the machine touches all of them alike.
set -euo pipefail
repetitions=${1:-10}
core=${2:-0}
bench=build/release/bench/evaluation_bench
[ -x "$bench" ] || { echo "build the release preset first" >&2; exit 1; }
taskset -c "$core" "$bench" --benchmark_filter='Textual|CompiledBatch/|Yardstick' \
    --benchmark_repetitions="$repetitions" --benchmark_min_time=0.1 \
    --benchmark_enable_random_interleaving=true --benchmark_format=csv 2>/dev/null |
  awk -F, '
    /^"BM_/ && $0 !~ /_(mean|median|stddev|cv)"/ {
      split($1, name, "/"); kind = substr(name[1], 5)
      sub(/"$/, "", name[2]); fn = name[2] + 0
      t = $3 + 0
      if (!((kind, fn) in best) || t < best[kind, fn]) best[kind, fn] = t
      if (kind == "CompiledBatch") { label[fn] = $8; gsub(/"/, "", label[fn]) }
      if (fn + 1 > count) count = fn + 1
    }
    END {
      printf "%-4s %10s %10s %10s %9s %9s  %s\n", "fn", "text ns", "batch ns", "yard ns", "batch/yd", "text/bat", "function"
      logs = 0; n = 0
      for (f = 0; f < count; ++f) {
        per = 4096
        tx = best["Textual", f] / per; cb = best["CompiledBatch", f] / per; yd = best["Yardstick", f] / per
        ratio = yd > 0 ? cb / yd : 0
        if (ratio > 0) { logs += log(ratio); ++n }
        printf "%-4d %10.1f %10.1f %10.1f %9.2f %9.1f  %s\n", f, tx, cb, yd, ratio, tx / cb, label[f]
      }
      if (n > 0) printf "geometric mean of batch/yardstick: %.2f\n", exp(logs / n)
    }'
