// The cost of the second opinion beside a run of sen(x)+2 on [0, 1], against
// the run's own evaluation of the same number of parts (all cores).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "console/stream_console.h"
#include "dialogue/abscissae.h"
#include "dialogue/integration_run.h"
#include "dialogue/second_opinion.h"
#include "dialogue/state.h"
#include "evaluator/compiled_function.h"

namespace {

const char kFunction[] = "sen(x)+2";

DialogueState runState(long double parts) {
  DialogueState s;
  std::memcpy(s.funzione, kFunction, sizeof kFunction - 1);
  s.lung = sizeof kFunction - 1;
  s.a = 0;
  s.b = 1;
  s.h = static_cast<float>(1.0L / parts);
  return s;
}

void BM_RunEvaluation(benchmark::State& state) {
  DialogueState s = runState(static_cast<long double>(state.range(0)));
  StreamConsole quiet(stderr);  // nothing fails: nothing is written
  for (auto _ : state) {
    benchmark::DoNotOptimize(evaluateRun(quiet, s, abscissaeOfRun(s)));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SecondOpinion(benchmark::State& state) {
  const DialogueState s = runState(static_cast<long double>(state.range(0)));
  CompiledFunction f;
  compileFunction(s.funzione, s.lung, f);
  SecondOpinion out;
  for (auto _ : state) {
    formSecondOpinion(f, s.a, s.b, static_cast<long double>(state.range(0)), s.h, out);
    benchmark::DoNotOptimize(out.som);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The count of the run's own walk, which the second opinion takes beside it.
void BM_WalkCount(benchmark::State& state) {
  const DialogueState s = runState(static_cast<long double>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(countAbscissae(s.a, s.b, s.h));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_RunEvaluation)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SecondOpinion)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WalkCount)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
