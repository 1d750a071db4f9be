/*
 * Checks the rounding of exact rationals to float in two ways. A table pins hand-picked edge cases
 * to known floats, while seeded random quotients go to nearestFault, which judges the result in
 * exact rationals. The last test turns floats into integer counts of the smallest subnormal and
 * divides back, expecting the same exact value.
 */
#include "integration/nearest_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <random>

#include "integration/nearest_check.h"

namespace {

float nearestOf(const mpz_class& numerator, const mpz_class& denominator, long exponent) {
  return nearestFloat(numerator.get_mpz_t(), denominator.get_mpz_t(), exponent);
}

// Results are compared as bits because +0 and -0 are equal as floats, and the sign of a zero
// result is part of what is tested.
std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

mpz_class power(int e) { return mpz_class(1) << e; }

struct Case {
  const char* what;
  mpz_class numerator, denominator;
  long exponent;
  float expected;
};

TEST(NearestFloat, RoundsOnceToNearestEven) {
  // For (2^25 - 1) / 2 the first division leaves a 25-bit quotient, so it is repeated at spacing
  // 1: quotient 2^24 - 1, remainder 1 of 2, a tie that goes up to the even 2^24.
  const Case cases[] = {
      {"a third", 1, 3, 0, 1.0f / 3.0f},
      {"minus two thirds", -2, 3, 0, -2.0f / 3.0f},
      {"a billionth", 1, 1000000000, 0, 1e-9f},
      {"tie down to even", power(24) + 1, 1, 0, 16777216.0f},
      {"tie up to even", power(24) + 3, 1, 0, 16777220.0f},
      {"tie up into the next binade", power(25) - 1, 2, 0, 16777216.0f},
      {"a quarter above a tie", power(26) + 5, 4, 0, 16777218.0f},
      {"a large exponent", 5, 1, 100, 5.0f * 0x1p100f},
      {"the smallest subnormal", 1, 1, -149, 0x1p-149f},
      {"three quarters of it", 3, 4, -149, 0x1p-149f},
      {"half of it, a tie to 0", 1, 2, -149, 0.0f},
      {"minus half of it", -1, 2, -149, -0.0f},
      {"one and a half of it, a tie to 2", 3, 2, -149, 0x1p-148f},
      {"near the largest subnormal", power(23) * 3 - 2, 3, -149, 0x1p-126f - 0x1p-149f},
      {"exact zero", 0, 7, 0, 0.0f},
      {"the largest float", power(24) - 1, 1, 104, FLT_MAX},
      {"below its midpoint with 2^128", power(26) - 3, 4, 104, FLT_MAX},
      {"the midpoint: a tie to 2^128", power(25) - 1, 2, 104, INFINITY},
      {"minus far beyond", -1, 1, 400, -INFINITY},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bitsOf(nearestOf(c.numerator, c.denominator, c.exponent)), bitsOf(c.expected))
        << c.what;
  }
}

TEST(NearestFloat, RandomQuotientsAreNearest) {
  std::mt19937_64 random(7);
  for (int trial = 0; trial < 3000; ++trial) {
    const mpz_class numerator = mpz_class(static_cast<long>(random() >> 1)) * (random() >> 40) -
                                mpz_class(static_cast<long>(random() >> 2));
    // The shift of 1 to 62 varies the size of the denominator, and adding 1 keeps it above zero.
    const mpz_class denominator = mpz_class(static_cast<long>(random() >> (1 + random() % 62))) + 1;
    // From -260 to 139, so that results reach both underflow to zero and overflow to infinity.
    const long exponent = static_cast<long>(random() % 400) - 260;
    const float c = nearestOf(numerator, denominator, exponent);
    const mpq_class exact = exponent >= 0 ? mpq_class(numerator << exponent, denominator)
                                          : mpq_class(numerator, denominator << -exponent);
    mpq_class t = exact;
    // GMP expects rationals in lowest terms before they are compared or used in arithmetic.
    t.canonicalize();
    EXPECT_EQ(nearestFault(t, c), "") << numerator << " / " << denominator << " 2^" << exponent;
  }
}

TEST(NearestFloat, FloatUnitsAreExact) {
  for (const float x : {1.0f, -1.0f, 0x1p-149f, -0x1p-126f, 0.1f, FLT_MAX, -FLT_MAX, 0.0f, -0.0f}) {
    mpz_class units;
    setToFloatUnits(units.get_mpz_t(), x);
    // For 1.0f the units are 2^23 shifted by 126, which is 2^149, so the quotient is 1.
    mpq_class value(units, power(149));
    value.canonicalize();
    EXPECT_EQ(value, exactValue(x)) << x;
  }
}

}  // namespace
