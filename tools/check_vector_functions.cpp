// Checks the vector forms of sen, cos, tan, ln and rad (vector_functions.h)
// against the scalar code for every finite float: each lane the guard lets
// through must give bit for bit the float of libm's function on the double
// (applyFunction's result); the lanes it flags go to applyFunction in the
// program and are only counted here. Prints, per function, the floats let
// through, the floats flagged in all and those flagged inside the range the
// approximation covers (next to a float midpoint, or a result that is not a
// normal float), and the largest distance seen between an approximation let
// through and libm's double, in units of the last place of libm's double.
//
// Usage: check_vector_functions [FIRST LAST]   (hexadecimal bit patterns)
// Exit status 0 when every lane let through matches, 1 on any mismatch or
// without the vector instructions, 2 on a usage error.

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "evaluator/arithmetic.h"
#include "evaluator/compiled_batch_vector.h"
#include "evaluator/group_scan.h"
#include "evaluator/vector_functions.h"
#include "tools/float_sweep.h"

namespace {

struct NamedFunction {
  int function;
  const char* name;
};

constexpr NamedFunction kFunctions[] = {
    {kSen, "sen"}, {kCos, "cos"}, {kTan, "tan"}, {kLn, "ln"}, {kRad, "rad"},
};
constexpr int kFunctionCount = sizeof kFunctions / sizeof kFunctions[0];

// Whether x lies where the function's approximation is meant to work, so
// that a flag there is the guard's doing rather than the range's. The sine
// and tangent of a subnormal float are not normal floats and always go to
// the scalar code: they count as outside.
bool inCoveredRange(int function, float x) {
  if (function == kLn || function == kRad) return x > 0;
  const double magnitude = std::fabs(static_cast<double>(x));
  return magnitude >= 0x1p-126 && magnitude < kTrigonometricLimit;
}

struct Tally {
  std::uint64_t passed = 0;
  std::uint64_t flagged = 0;
  std::uint64_t flaggedInRange = 0;
  double largestUlps = 0;
};

// All threads' tallies, summed as each sweeping thread ends.
struct Totals {
  std::atomic<std::uint64_t> passed[kFunctionCount] = {};
  std::atomic<std::uint64_t> flagged[kFunctionCount] = {};
  std::atomic<std::uint64_t> flaggedInRange[kFunctionCount] = {};
  std::atomic<std::uint64_t> largestUlpsBits[kFunctionCount] = {};
} totals;

struct ThreadTallies {
  Tally tally[kFunctionCount];
  ~ThreadTallies() {
    for (int f = 0; f < kFunctionCount; ++f) {
      totals.passed[f] += tally[f].passed;
      totals.flagged[f] += tally[f].flagged;
      totals.flaggedInRange[f] += tally[f].flaggedInRange;
      // Non-negative doubles order as their bit patterns.
      const std::uint64_t bits = std::bit_cast<std::uint64_t>(tally[f].largestUlps);
      std::uint64_t seen = totals.largestUlpsBits[f].load();
      while (bits > seen && !totals.largestUlpsBits[f].compare_exchange_weak(seen, bits)) {
      }
    }
  }
};

thread_local ThreadTallies tallies;

double libmDouble(int function, double v) {
  switch (function) {
    case kLn: return std::log(v);
    case kTan: return std::tan(v);
    case kSen: return std::sin(v);
    case kCos: return std::cos(v);
    default: return std::pow(v, 0.5);
  }
}

// |a - reference| in units of the last place of reference.
double ulpsApart(double a, double reference) {
  const double magnitude = std::fabs(reference);
  return std::fabs(a - reference) / (std::nextafter(magnitude, INFINITY) - magnitude);
}

bool checkPattern(std::uint32_t bits, char* mismatch) {
  const float x = std::bit_cast<float>(bits);
  const float lanes[4] = {x, x, x, x};
  bool same = true;
  for (int f = 0; f < kFunctionCount; ++f) {
    const int function = kFunctions[f].function;
    float values[4];
    double approximations[4];
    const int scalarLanes = applyFunctionVector(function, lanes, values, approximations);
    Tally& tally = tallies.tally[f];
    // The lanes are alike, so all are flagged or none.
    if (scalarLanes != 0) {
      ++tally.flagged;
      if (inCoveredRange(function, x)) ++tally.flaggedInRange;
      if (scalarLanes == 0xF) continue;
    }
    ++tally.passed;
    float expected = x;
    const bool finite = applyFunction(function, expected);
    const double reference = libmDouble(function, x);
    const double ulps = ulpsApart(approximations[0], reference);
    if (ulps > tally.largestUlps) tally.largestUlps = ulps;
    bool lanesSame = finite && scalarLanes == 0;
    for (int k = 0; k < 4; ++k)
      lanesSame = lanesSame && std::bit_cast<std::uint32_t>(values[k]) ==
                                   std::bit_cast<std::uint32_t>(expected);
    if (lanesSame) continue;
    if (same) {
      std::snprintf(mismatch, kMismatchTextSize,
                    "%s(%a): lanes %a %a %a %a (flags %X), approximation %a, libm %a -> %a",
                    kFunctions[f].name, static_cast<double>(x), static_cast<double>(values[0]),
                    static_cast<double>(values[1]), static_cast<double>(values[2]),
                    static_cast<double>(values[3]), scalarLanes, approximations[0], reference,
                    static_cast<double>(expected));
    }
    same = false;
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  SweepRange range;
  if (readSweepRange(argc, argv, range) != 0) return 2;
  if (!vectorBatchAvailable()) {
    std::printf("this processor lacks AVX2 or FMA: nothing to check\n");
    return 1;
  }
  const std::uint64_t mismatches =
      sweepFiniteFloats("sen, cos, tan, ln, rad in vector registers against libm", range,
                        checkPattern);
  std::printf("%-4s %14s %14s %10s %14s %10s %12s\n", "", "let through", "flagged", "share",
              "in range", "share", "worst ulps");
  for (int f = 0; f < kFunctionCount; ++f) {
    const double passed = static_cast<double>(totals.passed[f].load());
    const double flagged = static_cast<double>(totals.flagged[f].load());
    const double inRange = static_cast<double>(totals.flaggedInRange[f].load());
    const double covered = passed + inRange;
    std::printf("%-4s %14.0f %14.0f %9.5f%% %14.0f %9.5f%% %12.2f\n", kFunctions[f].name, passed,
                flagged, 100 * flagged / (passed + flagged), inRange,
                covered > 0 ? 100 * inRange / covered : 0.0,
                std::bit_cast<double>(totals.largestUlpsBits[f].load()));
  }
  std::printf("(share in range: of the floats in the approximation's range; worst ulps: "
              "approximation against libm's double, lanes let through)\n");
  return mismatches == 0 ? 0 : 1;
}
