// Differential fuzz target: the compiled form of a function against the
// textual rewriting, which defines it.
//
// Input layout: byte 0 says how many of the following bytes are element
// codes (each byte % 24 + 1, entered through the editor's own steps); the
// bytes after the codes are read four at a time as float bit patterns for x.
// A few more x values are drawn from a hash of the whole input, uniformly on
// [0, 1] and [-10, 10], so every input also tries ordinary abscissae, a few
// from the hard arguments of the named functions
// (testing/named_function_arguments.h), and a batch more walk a short
// interval from the first x. Every point is also
// evaluated in batches, by each batch evaluation.
// Inputs whose codes do not finish a function are ignored.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <random>

#include "evaluator/compiled_batch_vector.h"
#include "evaluator/compiled_evaluation.h"
#include "evaluator/point_eval.h"
#include "evaluator/text.h"
#include "testing/named_function_arguments.h"
#include "testing/random_function.h"

namespace {

constexpr int kMostCodes = 255;
constexpr int kMostPatternPoints = 16;
constexpr int kDrawnPoints = 4;
constexpr int kHardPoints = 4;
constexpr int kMostPoints = kMostPatternPoints + kDrawnPoints + kHardPoints + kBatch;

std::uint64_t hashBytes(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (std::size_t k = 0; k < size; ++k) h = (h ^ data[k]) * 0x100000001b3ull;
  return h;
}

[[noreturn]] void reportDifference(const char* funzione, int lung, float x, int wantFailed,
                                   float want, int gotFailed, float got) {
  std::fprintf(stderr, "compiled and textual evaluation differ\ntext \"%.*s\" bytes", lung,
               funzione);
  for (int k = 0; k < lung; ++k)
    std::fprintf(stderr, " %02x", static_cast<unsigned char>(funzione[k]));
  std::fprintf(stderr,
               "\nx 0x%08x (%a)\ntextual: failed %d value 0x%08x (%a)\n"
               "compiled: failed %d value 0x%08x (%a)\n",
               std::bit_cast<std::uint32_t>(x), static_cast<double>(x), wantFailed,
               std::bit_cast<std::uint32_t>(want), static_cast<double>(want), gotFailed,
               std::bit_cast<std::uint32_t>(got), static_cast<double>(got));
  __builtin_trap();
}

// The points compared for one input, with what the text gives at each.
struct Points {
  float x[kMostPoints];
  float want[kMostPoints];
  int wantFailed[kMostPoints];
  int count = 0;
};

void compareAt(const CompiledFunction& f, const char* funzione, int lung, float x, Points& points) {
  float want = 0;
  float got = 0;
  int wantFailed = evaluateText(funzione, lung, x, want);
  int gotFailed = evaluateCompiled(f, x, got);
  if (wantFailed != gotFailed ||
      std::bit_cast<std::uint32_t>(want) != std::bit_cast<std::uint32_t>(got))
    reportDifference(funzione, lung, x, wantFailed, want, gotFailed, got);
  points.x[points.count] = x;
  points.want[points.count] = want;
  points.wantFailed[points.count] = wantFailed;
  ++points.count;
}

using BatchEvaluation = void (*)(const CompiledFunction&, const float*, float*, unsigned char*);

// The points from first on evaluated kBatch at a time, cycling through them,
// by the batch evaluation the run uses and by the two it chooses between.
void compareBatches(const CompiledFunction& f, const char* funzione, int lung, const Points& points,
                    int first) {
  const int count = points.count - first;
  if (count <= 0) return;
  BatchEvaluation evaluations[3] = {evaluateCompiledBatch, evaluateCompiledBatchScalar, nullptr};
  if (vectorBatchAvailable() && !f.textual) evaluations[2] = evaluateCompiledBatchVector;
  for (BatchEvaluation evaluate : evaluations) {
    if (evaluate == nullptr) continue;
    for (int start = 0; start < count; start += kBatch) {
      float xs[kBatch];
      int index[kBatch];
      for (int lane = 0; lane < kBatch; ++lane) {
        index[lane] = first + (start + lane) % count;
        xs[lane] = points.x[index[lane]];
      }
      float values[kBatch];
      unsigned char failed[kBatch];
      evaluate(f, xs, values, failed);
      for (int lane = 0; lane < kBatch; ++lane) {
        int k = index[lane];
        if (failed[lane] != points.wantFailed[k] ||
            std::bit_cast<std::uint32_t>(values[lane]) != std::bit_cast<std::uint32_t>(points.want[k]))
          reportDifference(funzione, lung, xs[lane], points.wantFailed[k], points.want[k],
                           failed[lane], values[lane]);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t codeCount = data[0];
  if (codeCount > size - 1) codeCount = size - 1;
  int codes[kMostCodes];
  for (std::size_t k = 0; k < codeCount; ++k) codes[k] = data[1 + k] % 24 + 1;

  char funzione[kTextSize];
  int lung = 0;
  if (buildFunction(codes, static_cast<int>(codeCount), funzione, lung) != 0) return 0;
  CompiledFunction f;
  compileFunction(funzione, lung, f);

  Points points;
  const std::uint8_t* patterns = data + 1 + codeCount;
  std::size_t patternBytes = size - 1 - codeCount;
  for (int k = 0; k < kMostPatternPoints && patternBytes >= 4; ++k) {
    std::uint32_t bits;
    std::memcpy(&bits, patterns, 4);
    compareAt(f, funzione, lung, std::bit_cast<float>(bits), points);
    patterns += 4;
    patternBytes -= 4;
  }

  std::mt19937_64 random(hashBytes(data, size));
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> wide(-10.0f, 10.0f);
  for (int k = 0; k < kDrawnPoints; ++k)
    compareAt(f, funzione, lung, k % 2 == 0 ? unit(random) : wide(random), points);
  int hardCount = 0;
  const float* hard = namedFunctionArguments(hardCount);
  for (int k = 0; k < kHardPoints; ++k)
    compareAt(f, funzione, lung, hard[random() % static_cast<unsigned>(hardCount)], points);
  compareBatches(f, funzione, lung, points, 0);

  // A batch of points that walk a short interval from the first point, as
  // an integration run's do: their lanes mostly share binade and sign.
  const int walkFirst = points.count;
  float x = points.x[0];
  const float step = std::ldexp(1.0f, static_cast<int>(random() % 30) - 24) *
                     (std::isfinite(x) ? std::max(std::fabs(x), 1e-3f) : 1.0f);
  for (int k = 0; k < kBatch; ++k) {
    x = std::isfinite(x) ? x + step : unit(random);
    compareAt(f, funzione, lung, x, points);
  }
  compareBatches(f, funzione, lung, points, walkFirst);
  return 0;
}
