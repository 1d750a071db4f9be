// Cost per point of f(x): the textual evaluation, the compiled form and, as a
// yardstick, a general-purpose bytecode expression parser evaluating the same
// functions written with the same explicit order of operations.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "evaluator/compiled_evaluation.h"
#include "evaluator/point_eval.h"

#ifdef NEWTON_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

struct BenchFunction {
  const char* text;      // as the editor writes it
  const char* yardstick; // the same order of operations in the parser's syntax
};

// Left to right without precedence: "a+b*c" is (a+b)*c.
const BenchFunction kFunctions[] = {
    {"x", "x"},
    {"sen(x)+2", "sin(x)+2"},
    {"((x+1)*2)", "((x+1)*2)"},
    {"((x^2)*3)+1", "((x^2)*3)+1"},
    {"cos(ln(x))", "cos(ln(x))"},
    {"sen((x*3)+1)*2+cos(x)/5-ln(x+4)*2+12345", "((((sin((x*3)+1)*2)+cos(x))/5)-ln(x+4))*2+12345"},
    // Groups as the operands of operators, where the editor takes no bare x:
    // each (x) goes through its value field.
    {"(x)*(x)+(x)", "x*x+x"},
};

// The same abscissae for every contender: 4096 points spread over (0, 1].
const std::vector<float>& abscissae() {
  static const std::vector<float> points = [] {
    std::vector<float> xs(4096);
    for (std::size_t k = 0; k < xs.size(); ++k) xs[k] = static_cast<float>(k + 1) / 4096.0f;
    return xs;
  }();
  return points;
}

void layOutText(const char* text, char* funzione, int& lung) {
  lung = static_cast<int>(std::strlen(text));
  std::memset(funzione, ' ', kTextSize);
  std::memcpy(funzione, text, lung);
}

void BM_Textual(benchmark::State& state) {
  char funzione[kTextSize];
  int lung;
  layOutText(kFunctions[state.range(0)].text, funzione, lung);
  const std::vector<float>& xs = abscissae();
  for (auto _ : state) {
    for (float x : xs) {
      float value;
      benchmark::DoNotOptimize(evaluateText(funzione, lung, x, value));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * xs.size());
  state.SetLabel(kFunctions[state.range(0)].text);
}

// The benchmark's function, compiled.
CompiledFunction compiledFor(const benchmark::State& state) {
  char funzione[kTextSize];
  int lung;
  layOutText(kFunctions[state.range(0)].text, funzione, lung);
  CompiledFunction f;
  compileFunction(funzione, lung, f);
  return f;
}

void BM_Compiled(benchmark::State& state) {
  const CompiledFunction f = compiledFor(state);
  const std::vector<float>& xs = abscissae();
  for (auto _ : state) {
    for (float x : xs) {
      float value;
      benchmark::DoNotOptimize(evaluateCompiled(f, x, value));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * xs.size());
  state.SetLabel(kFunctions[state.range(0)].text);
}

using BatchEvaluation = void (*)(const CompiledFunction&, const float*, float*, unsigned char*);

void runBatches(benchmark::State& state, BatchEvaluation evaluate) {
  const CompiledFunction f = compiledFor(state);
  const std::vector<float>& xs = abscissae();
  float values[kBatch];
  unsigned char failed[kBatch];
  for (auto _ : state) {
    for (std::size_t k = 0; k + kBatch <= xs.size(); k += kBatch) {
      evaluate(f, xs.data() + k, values, failed);
      benchmark::DoNotOptimize(values);
      benchmark::DoNotOptimize(failed);
    }
  }
  state.SetItemsProcessed(state.iterations() * xs.size());
  state.SetLabel(kFunctions[state.range(0)].text);
}

// The batch the integration run uses: vector code where the processor has
// it.
void BM_CompiledBatch(benchmark::State& state) { runBatches(state, evaluateCompiledBatch); }

// The scalar batch, which machines without the vector instructions use.
void BM_CompiledBatchScalar(benchmark::State& state) {
  runBatches(state, evaluateCompiledBatchScalar);
}

#ifdef NEWTON_HAVE_MUPARSER
void BM_Yardstick(benchmark::State& state) {
  mu::Parser parser;
  double x = 0;
  parser.DefineVar("x", &x);
  parser.SetExpr(kFunctions[state.range(0)].yardstick);
  const std::vector<float>& xs = abscissae();
  for (auto _ : state) {
    for (float point : xs) {
      x = point;
      benchmark::DoNotOptimize(static_cast<float>(parser.Eval()));
    }
  }
  state.SetItemsProcessed(state.iterations() * xs.size());
  state.SetLabel(kFunctions[state.range(0)].yardstick);
}
#endif

constexpr int kFunctionCount = sizeof kFunctions / sizeof kFunctions[0];

}  // namespace

BENCHMARK(BM_Textual)->DenseRange(0, kFunctionCount - 1);
BENCHMARK(BM_Compiled)->DenseRange(0, kFunctionCount - 1);
BENCHMARK(BM_CompiledBatch)->DenseRange(0, kFunctionCount - 1);
BENCHMARK(BM_CompiledBatchScalar)->DenseRange(0, kFunctionCount - 1);
#ifdef NEWTON_HAVE_MUPARSER
BENCHMARK(BM_Yardstick)->DenseRange(0, kFunctionCount - 1);
#endif

BENCHMARK_MAIN();
