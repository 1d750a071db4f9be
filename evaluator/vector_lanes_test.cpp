#include "evaluator/vector_lanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "evaluator/compiled_batch_vector.h"

namespace {

// The checks' verdicts for q in every lane, as 0 or 1.
VECTOR_CODE int inNormalRange(double q) {
  return _mm256_movemask_pd(_mm256_castsi256_pd(inNormalFloatRange(_mm256_set1_pd(q)))) == kAllLanes;
}

template <int below, int above>
VECTOR_CODE int away(double q) {
  const __m256i mask = awayFromFloatMidpoint<below, above>(_mm256_set1_pd(q));
  return _mm256_movemask_pd(_mm256_castsi256_pd(mask)) == kAllLanes;
}

// A double of the binade of 1 (or -1) with the given low 29 bits.
double withLowBits(std::uint64_t low, bool negative) {
  return std::bit_cast<double>((negative ? 0xBFF0000000000000 : 0x3FF0000000000000) | low);
}

}  // namespace

// The edges of the range where rounding to float keeps 24 bits and has a
// finite float above: each edge and the double next to it, both signs, and
// what lies outside (zero, subnormal floats, infinities, not a number).
TEST(VectorLanes, NormalFloatRangeHasExactlyItsEdges) {
  if (!vectorBatchAvailable()) GTEST_SKIP() << "no AVX2 and FMA";
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double q;
    int inside;
  } cases[] = {
      {0x1p-126, 1}, {std::nextafter(0x1p-126, 0.0), 0}, {std::nextafter(0x1p127, 0.0), 1},
      {0x1p127, 0},  {1.0, 1},                          {0.0, 0},
      {0x1p-149, 0}, {inf, 0},                          {std::numeric_limits<double>::quiet_NaN(), 0},
      {0x1p-1022, 0}, {std::numeric_limits<double>::max(), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inNormalRange(c.q), c.inside) << std::hexfloat << c.q;
    EXPECT_EQ(inNormalRange(-c.q), c.inside) << std::hexfloat << -c.q;
  }
}

// The window around a float midpoint (low 29 bits 2^28) that each check
// flags, and the bits just outside it, for both signs.
TEST(VectorLanes, MidpointWindowsHaveExactlyTheirWidth) {
  if (!vectorBatchAvailable()) GTEST_SKIP() << "no AVX2 and FMA";
  constexpr std::uint64_t midpoint = 1u << 28;
  for (bool negative : {false, true}) {
    for (std::int64_t offset = -6; offset <= 6; ++offset) {
      const double q = withLowBits(midpoint + offset, negative);
      EXPECT_EQ((away<1, 1>(q)), offset < -1 || offset > 1) << offset;
      EXPECT_EQ((away<4, 4>(q)), offset < -4 || offset > 4) << offset;
    }
    // The window does not wrap around the ends of the low bits.
    for (std::uint64_t low : {std::uint64_t{0}, std::uint64_t{1}, (std::uint64_t{1} << 29) - 1}) {
      EXPECT_EQ((away<4, 4>(withLowBits(low, negative))), 1) << low;
    }
  }
}
