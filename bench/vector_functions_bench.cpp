// Cost per point of sen, cos, tan, ln and rad on floats: libm's function on
// the double rounded to float (applyFunction, as the scalar code does it)
// against the vector forms of vector_functions.h, four lanes to a register,
// with the flagged lanes redone by applyFunction as the batch does.
#include <benchmark/benchmark.h>

#include <vector>

#include "evaluator/arithmetic.h"
#include "evaluator/compiled_batch_vector.h"
#include "evaluator/compiled_function.h"
#include "evaluator/group_scan.h"
#include "evaluator/vector_functions.h"

namespace {

struct Function {
  int arg;
  const char* name;
};

const Function kFunctions[] = {
    {kSen, "sen"}, {kCos, "cos"}, {kTan, "tan"}, {kLn, "ln"}, {kRad, "rad"},
};

// 4096 points spread over (0, 8]: every quadrant of the trigonometric
// functions, and logarithms on both sides of 0.
const std::vector<float>& points() {
  static const std::vector<float> xs = [] {
    std::vector<float> v(4096);
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<float>(k + 1) / 512.0f;
    return v;
  }();
  return xs;
}

void BM_Libm(benchmark::State& state) {
  const int arg = kFunctions[state.range(0)].arg;
  const std::vector<float>& xs = points();
  std::vector<float> out(xs.size());
  for (auto _ : state) {
    for (std::size_t k = 0; k < xs.size(); ++k) {
      float value = xs[k];
      applyFunction(arg, value);
      out[k] = value;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * xs.size());
  state.SetLabel(kFunctions[state.range(0)].name);
}

// As the vector batch does it: a batch's registers (kBatch points) to a
// call, the flagged lanes redone by applyFunction.
constexpr int kRegisters = kBatch / 4;

VECTOR_CODE void evaluateAll(int arg, const std::vector<float>& xs, std::vector<float>& out) {
  for (std::size_t first = 0; first + 4 * kRegisters <= xs.size(); first += 4 * kRegisters) {
    __m256d lanes[kRegisters];
    __m256d results[kRegisters];
    int scalarLanes[kRegisters];
    for (int v = 0; v < kRegisters; ++v) lanes[v] = _mm256_cvtps_pd(_mm_loadu_ps(xs.data() + first + 4 * v));
    functionOfLanes(arg, lanes, kRegisters, results, scalarLanes);
    for (int v = 0; v < kRegisters; ++v) {
      float* values = out.data() + first + 4 * v;
      _mm_storeu_ps(values, _mm256_cvtpd_ps(results[v]));
      for (int lane = 0; lane < 4; ++lane) {
        if (!(scalarLanes[v] >> lane & 1)) continue;
        values[lane] = xs[first + 4 * v + lane];
        applyFunction(arg, values[lane]);
      }
    }
  }
}

void BM_Vector(benchmark::State& state) {
  if (!vectorBatchAvailable()) {
    state.SkipWithError("no AVX2 and FMA");
    return;
  }
  const int arg = kFunctions[state.range(0)].arg;
  const std::vector<float>& xs = points();
  std::vector<float> out(xs.size());
  for (auto _ : state) {
    evaluateAll(arg, xs, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * xs.size());
  state.SetLabel(kFunctions[state.range(0)].name);
}

}  // namespace

BENCHMARK(BM_Libm)->DenseRange(0, 4);
BENCHMARK(BM_Vector)->DenseRange(0, 4);

BENCHMARK_MAIN();
