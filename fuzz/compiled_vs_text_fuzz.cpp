// Differential fuzz target: the compiled form of a function against the
// textual rewriting, which defines it.
//
// Input layout: byte 0 says how many of the following bytes are element
// codes (each byte % 24 + 1, entered through the editor's own steps); the
// bytes after the codes are read four at a time as float bit patterns for x.
// A few more x values are drawn from a hash of the whole input, uniformly on
// [0, 1] and [-10, 10], so every input also tries ordinary abscissae.
// Inputs whose codes do not finish a function are ignored.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "editor/random_function.h"
#include "evaluator/compiled_function.h"
#include "evaluator/point_eval.h"
#include "evaluator/text.h"

namespace {

constexpr int kMostCodes = 255;
constexpr int kMostPatternPoints = 16;
constexpr int kDrawnPoints = 4;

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
  float x[kMostPatternPoints + kDrawnPoints];
  float want[kMostPatternPoints + kDrawnPoints];
  int wantFailed[kMostPatternPoints + kDrawnPoints];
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

// The same points evaluated kBatch at a time, cycling through them.
void compareBatches(const CompiledFunction& f, const char* funzione, int lung,
                    const Points& points) {
  if (points.count == 0) return;
  for (int first = 0; first < points.count; first += kBatch) {
    float xs[kBatch];
    int index[kBatch];
    for (int lane = 0; lane < kBatch; ++lane) {
      index[lane] = (first + lane) % points.count;
      xs[lane] = points.x[index[lane]];
    }
    float values[kBatch];
    unsigned char failed[kBatch];
    evaluateCompiledBatch(f, xs, values, failed);
    for (int lane = 0; lane < kBatch; ++lane) {
      int k = index[lane];
      if (failed[lane] != points.wantFailed[k] ||
          std::bit_cast<std::uint32_t>(values[lane]) != std::bit_cast<std::uint32_t>(points.want[k]))
        reportDifference(funzione, lung, xs[lane], points.wantFailed[k], points.want[k],
                         failed[lane], values[lane]);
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
  compareBatches(f, funzione, lung, points);
  return 0;
}
