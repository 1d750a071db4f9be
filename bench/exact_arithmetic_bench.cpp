// Cost per value of the integration's exact arithmetic: the nearest-float
// abscissae a block at a time, the exact sum of a block of values against a
// plain float sum and against only reading the values, and the results of a
// run rounded once. The "per_value" counter is the time per abscissa or per
// value (a "p" suffix is picoseconds).
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "integration/abscissae.h"
#include "integration/exact_results.h"
#include "integration/exact_sum.h"

namespace {

void perValue(benchmark::State& state, long long valuesPerIteration) {
  state.counters["per_value"] =
      benchmark::Counter(static_cast<double>(state.iterations() * valuesPerIteration),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct GridCase {
  float a, b;
  long long n;
  const char* label;
};

const GridCase kGrids[] = {
    {0, 1, 10000000, "[0,1] n=1e7"},
    {0, 1, 3LL << 28, "[0,1] n=3*2^28, 4% ties"},
    {0, 1, 1 << 24, "[0,1] n=2^24, exact in double"},
    {-2.5f, 7.25f, 999999937, "[-2.5,7.25] n=999999937"},
};

// Consecutive blocks over the whole grid, as a run takes them.
void BM_FillAbscissae(benchmark::State& state) {
  const GridCase& c = kGrids[state.range(0)];
  const int block = static_cast<int>(state.range(1));
  const Grid grid = makeGrid(c.a, c.b, c.n);
  std::vector<float> out(block);
  long long first = 0;
  for (auto _ : state) {
    fillAbscissae(grid, first, block, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    first += block;
    if (first + block - 1 > c.n) first = 0;
  }
  perValue(state, block);
  state.SetLabel(c.label);
}
BENCHMARK(BM_FillAbscissae)->ArgsProduct({{0, 1, 2, 3}, {64, 4096}});

constexpr int kValues = 4096;

std::vector<float> values(int kind) {
  std::vector<float> v(kValues);
  std::mt19937 random(1);
  for (int k = 0; k < kValues; ++k) {
    switch (kind) {
      case 0:  // a smooth function with values in [2, 3]
        v[k] = 2.5f + 0.5f * std::sin(0.0015f * static_cast<float>(k));
        break;
      case 1:  // f(x) = x on [0, 1], from 0
        v[k] = static_cast<float>(k) / kValues;
        break;
      default:  // exponents all over: every block value by value
        v[k] = std::ldexp(1.0f + static_cast<float>(random() % 1000) / 1000,
                          static_cast<int>(random() % 200) - 100);
    }
  }
  return v;
}

const char* const kValueLabels[] = {"smooth in [2,3]", "x on [0,1]", "exponents all over"};

void BM_AddToSum(benchmark::State& state) {
  const std::vector<float> v = values(static_cast<int>(state.range(0)));
  auto sum = std::make_unique<ExactSum>();
  for (auto _ : state) {
    for (int first = 0; first < kValues; first += 64) addToSum(*sum, v.data() + first, 64);
    benchmark::DoNotOptimize(sum.get());
  }
  perValue(state, kValues);
  state.SetLabel(kValueLabels[state.range(0)]);
}
BENCHMARK(BM_AddToSum)->DenseRange(0, 2);

// The yardstick: a float sum in order, rounded at every step.
void BM_PlainFloatSum(benchmark::State& state) {
  const std::vector<float> v = values(static_cast<int>(state.range(0)));
  float sum = 0;
  for (auto _ : state) {
    for (int first = 0; first < kValues; first += 64) {
      for (int j = 0; j < 64; ++j) sum += v[first + j];
      benchmark::DoNotOptimize(sum);
    }
  }
  perValue(state, kValues);
  state.SetLabel(kValueLabels[state.range(0)]);
}
BENCHMARK(BM_PlainFloatSum)->DenseRange(0, 1);

// Nothing but reading the values of each block.
void BM_TouchValues(benchmark::State& state) {
  const std::vector<float> v = values(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (int first = 0; first < kValues; first += 64) {
      std::uint32_t seen = 0;
      for (int j = 0; j < 64; ++j) seen |= std::bit_cast<std::uint32_t>(v[first + j]);
      benchmark::DoNotOptimize(seen);
    }
  }
  perValue(state, kValues);
  state.SetLabel(kValueLabels[state.range(0)]);
}
BENCHMARK(BM_TouchValues)->DenseRange(0, 1);

void BM_FormRunResults(benchmark::State& state) {
  const std::vector<float> v = values(0);
  auto sum = std::make_unique<ExactSum>();
  for (int first = 0; first < kValues; first += 64) addToSum(*sum, v.data() + first, 64);
  const float theoretical = 2.5f;
  for (auto _ : state) {
    RunResults results = formRunResults(*sum, v.front(), v.back(), 0, 1, kValues - 1, &theoretical);
    benchmark::DoNotOptimize(results);
  }
}
BENCHMARK(BM_FormRunResults);

}  // namespace

BENCHMARK_MAIN();
