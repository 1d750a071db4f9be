// The points of a whole run, as the program evaluates them: the exact run
// (abscissae, evaluation and exact sum) against the evaluation alone (the
// same abscissae and evaluation, the values only read), on one thread and on
// several, and the float arithmetic of the comparison. The "per_point"
// counter is the time per point (a "p" suffix is picoseconds).
//
//   build/release/bench/run_bench --benchmark_filter=Run
//
// Arguments: the function (an index into kFunctions), the number of parts,
// and, for the threads, the helpers of the pool (-1: one for every usable
// core but the caller's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "evaluator/compiled_evaluation.h"
#include "integration/abscissae.h"
#include "integration/classic_run.h"
#include "integration/point_run.h"
#include "integration/worker_pool.h"
#include "testing/compiled_text.h"
#include "testing/compiled_text.h"

namespace {

const char* const kFunctions[] = {"x", "sen(x)+2"};

void perPoint(benchmark::State& state, long long points) {
  state.counters["per_point"] = benchmark::Counter(static_cast<double>(state.iterations() * points),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

int helpersOf(const benchmark::State& state) {
  const int helpers = static_cast<int>(state.range(2));
  return helpers < 0 ? usableCores() - 1 : helpers;
}

// The whole run: what evaluateGrid does for the report.
void BM_Run(benchmark::State& state) {
  const CompiledFunction f = compiledFromText(kFunctions[state.range(0)]);
  const long long n = state.range(1);
  const Grid grid = makeGrid(0, 1, n);
  WorkerPool pool(helpersOf(state));
  for (auto _ : state) {
    const PointTotals totals = evaluateGrid(f, grid, pool);
    benchmark::DoNotOptimize(totals.first);
  }
  perPoint(state, n + 1);
  state.SetLabel(kFunctions[state.range(0)]);
}

// The same blocks and batches without the exact sum: what the run would cost
// if its sum were free.
void BM_EvaluationAlone(benchmark::State& state) {
  const CompiledFunction f = compiledFromText(kFunctions[state.range(0)]);
  const long long n = state.range(1);
  const Grid grid = makeGrid(0, 1, n);
  const long long points = n + 1;
  for (auto _ : state) {
    float xs[kRunBlock], values[kRunBlock];
    unsigned char failed[kRunBlock];
    float seen = 0;
    for (long long first = 0; first < points; first += kRunBlock) {
      const int count = static_cast<int>(std::min<long long>(kRunBlock, points - first));
      fillAbscissae(grid, first, count, xs);
      for (int k = 0; k + kBatch <= count; k += kBatch) evaluateCompiledBatch(f, xs + k, values + k, failed + k);
      seen += values[0];
    }
    benchmark::DoNotOptimize(seen);
  }
  perPoint(state, points);
  state.SetLabel(kFunctions[state.range(0)]);
}

// The float arithmetic of the comparison: the walk and the ordered float
// sum on the calling thread, the evaluation on the pool.
void BM_ClassicRun(benchmark::State& state) {
  const CompiledFunction f = compiledFromText(kFunctions[state.range(0)]);
  const long long n = state.range(1);
  WorkerPool pool(helpersOf(state));
  for (auto _ : state) {
    const ClassicResults r = classicRun(f, 0, 1, n, nullptr, pool);
    benchmark::DoNotOptimize(r.medio);
  }
  perPoint(state, n + 1);
  state.SetLabel(kFunctions[state.range(0)]);
}

}  // namespace

// One thread: the exact sum's cost against the evaluation alone.
BENCHMARK(BM_Run)->Args({0, 100000000, 0})->Args({1, 10000000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluationAlone)->Args({0, 100000000, 0})->Args({1, 10000000, 0})->Unit(benchmark::kMillisecond);
// Threads: 10^8 parts of sen(x)+2 on one, two and every core.
BENCHMARK(BM_Run)
    ->Args({1, 100000000, 0})
    ->Args({1, 100000000, 1})
    ->Args({1, 100000000, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ClassicRun)->Args({1, 10000000, -1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Run)->Args({1, 10000000, -1})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
