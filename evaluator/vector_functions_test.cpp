#include "evaluator/vector_functions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "evaluator/arithmetic.h"
#include "evaluator/compiled_batch_vector.h"
#include "evaluator/group_scan.h"
#include "testing/named_function_arguments.h"

namespace {

constexpr int kFunctionCodes[] = {kSen, kCos, kTan, kLn, kRad};

const char* nameOf(int function) {
  switch (function) {
    case kSen: return "sen";
    case kCos: return "cos";
    case kTan: return "tan";
    case kLn: return "ln";
    default: return "rad";
  }
}

// Evaluates the four lanes and checks every lane let through against
// applyFunction bit for bit; returns the flagged lanes.
int expectAgreement(int function, const float* x) {
  float values[4];
  double approximations[4];
  const int scalarLanes = applyFunctionVector(function, x, values, approximations);
  for (int k = 0; k < 4; ++k) {
    if (scalarLanes >> k & 1) continue;
    float expected = x[k];
    EXPECT_TRUE(applyFunction(function, expected))
        << nameOf(function) << "(" << std::hexfloat << x[k]
        << ") let through, but the scalar code fails it";
    EXPECT_EQ(std::bit_cast<std::uint32_t>(values[k]), std::bit_cast<std::uint32_t>(expected))
        << nameOf(function) << "(" << std::hexfloat << x[k] << ") in lane " << k << ": "
        << values[k] << " against " << expected;
  }
  return scalarLanes;
}

// The float in lane 0 with three unlike neighbours: a lane's outcome must
// not depend on the others.
int flagsOf(int function, float x) {
  const float lanes[4] = {x, 0.5f, -3.0f, 1e30f};
  return expectAgreement(function, lanes) & 1;
}

class VectorFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!vectorBatchAvailable()) GTEST_SKIP() << "no AVX2 and FMA";
  }
};

// Arguments where an approximation is weakest or a case changes
// (testing/named_function_arguments.h), each beside three unlike lanes.
TEST_F(VectorFunctions, HardArgumentsAgreeWithTheScalarCode) {
  int count = 0;
  const float* hard = namedFunctionArguments(count);
  for (int function : kFunctionCodes) {
    for (int k = 0; k < count; ++k) flagsOf(function, hard[k]);
  }
}

TEST_F(VectorFunctions, RandomFloatsAgreeWithTheScalarCode) {
  std::mt19937 generator(15);
  std::uniform_int_distribution<std::uint32_t> patterns;
  std::uniform_real_distribution<float> ordinary(-20.0f, 20.0f);
  for (int function : kFunctionCodes) {
    int flagged = 0;
    for (int i = 0; i < 20000; ++i) {
      float lanes[4];
      for (float& v : lanes) {
        // Half ordinary arguments, half any finite pattern.
        do {
          v = i % 2 ? ordinary(generator) : std::bit_cast<float>(patterns(generator));
        } while (!std::isfinite(v));
      }
      if (function == kLn || function == kRad) {
        for (float& v : lanes) v = std::fabs(v);
      }
      if (i % 2) flagged += std::popcount(static_cast<unsigned>(expectAgreement(function, lanes)));
      else expectAgreement(function, lanes);
    }
    // Among ordinary arguments only a result next to a midpoint is flagged.
    EXPECT_LT(flagged, 10) << nameOf(function);
  }
}

// What must go to the scalar code whatever the value: arguments outside the
// approximation's range, arguments the scalar code refuses or has no finite
// result for, and results that are 0 or not normal floats.
TEST_F(VectorFunctions, FlagsWhatOnlyTheScalarCodeDecides) {
  struct Case {
    int function;
    float x;
  };
  const float infinity = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {kSen, static_cast<float>(kTrigonometricLimit)}, {kCos, -1e30f}, {kTan, 3e38f},
      {kSen, 0.0f}, {kSen, -0.0f}, {kSen, 0x1p-140f}, {kTan, 0.0f}, {kCos, infinity},
      {kLn, 0.0f}, {kLn, -0.0f}, {kLn, -1.0f}, {kLn, 1.0f}, {kLn, infinity}, {kLn, nan},
      {kRad, 0.0f}, {kRad, -0.0f}, {kRad, -4.0f}, {kRad, infinity}, {kRad, nan},
  };
  for (const Case& c : cases)
    EXPECT_EQ(flagsOf(c.function, c.x), 1)
        << nameOf(c.function) << "(" << std::hexfloat << c.x << ")";
}

// Results next to a float midpoint are flagged: libm's double of each of
// these lies 34 to 119 units of its last place from a midpoint, within
// reach of the approximation's error, so only the scalar code can tell on
// which side. cos(2^-12) is 1 - 2^-25 + 2^-48/24, about one unit above the
// midpoint between the two floats below 1.
TEST_F(VectorFunctions, FlagsResultsNextToAFloatMidpoint) {
  struct Case {
    int function;
    float x;
  };
  const Case cases[] = {
      {kSen, 0x1.4fd68p-1f}, {kSen, -0x1.2cd50ap-1f}, {kCos, 0x1.01a84cp-1f},
      {kCos, -0x1.440c3ap-1f}, {kCos, 0x1p-12f},    {kTan, 0x1.788f2p-1f},
      {kTan, -0x1.dbda02p-1f}, {kLn, 0x1.12306ep-1f}, {kLn, 0x1.5e49dep-1f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(flagsOf(c.function, c.x), 1)
        << nameOf(c.function) << "(" << std::hexfloat << c.x << ")";
  // Exact results far from any midpoint go through.
  EXPECT_EQ(flagsOf(kCos, 0.0f), 0);
  EXPECT_EQ(flagsOf(kRad, 4.0f), 0);
}

}  // namespace
