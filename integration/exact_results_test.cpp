/*
 * Checks formRunResults and exactStep against rational arithmetic. RunValues holds the bounds and
 * function values of one run, sums them through ExactSum and returns the floats a run prints;
 * Reference works the same formulas out as fractions from the same values. expectNearest brings
 * the two together, with nearestFault judging each float against its fraction. The tests pass it
 * chosen and random runs, and some also pin results known by hand.
 */
#include "integration/exact_results.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "integration/nearest_check.h"

namespace {

// Comparing bits tells 0 from -0, which == on floats does not.
std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

std::string printed(const char* format, float x) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<double>(x));
  return text;
}

// A run's values f(x_0) .. f(x_n) and what it prints, the sums taken by
// ExactSum in blocks as a run takes them.
struct RunValues {
  // Needs at least two values, since n() is one less than their count and the formulas divide by
  // it.
  float a, b;
  std::vector<float> values;  // n + 1 of them
  long long n() const { return static_cast<long long>(values.size()) - 1; }

  RunResults results(const float* theoretical) const {
    auto sum = std::make_unique<ExactSum>();
    // The last block may be short: 1001 values go in as 15 blocks of 64 and one of 41, so
    // addToSum's path for a partial block runs too.
    for (std::size_t first = 0; first < values.size(); first += 64) {
      addToSum(*sum, values.data() + first,
               static_cast<int>(std::min<std::size_t>(64, values.size() - first)));
    }
    return formRunResults(*sum, values.front(), values.back(), a, b, n(), theoretical);
  }
};

// The exact values of the formulas, from the values one by one.
struct Reference {
  mpq_class step, eccesso, difetto, medio;
  explicit Reference(const RunValues& run) {
    mpq_class all = 0;
    for (const float v : run.values) all += exactValue(v);
    const mpq_class width = exactValue(run.b) - exactValue(run.a);
    // GMP's C++ classes take a long but not a long long, hence the cast.
    step = width / mpq_class(mpz_class(static_cast<long>(run.n())));
    eccesso = (all - exactValue(run.values.front())) * step;
    difetto = (all - exactValue(run.values.back())) * step;
    // The mean of the two unrounded fractions equals (S_E + S_D) (b - a) / (2n), so nothing is
    // rounded before the comparison.
    medio = (eccesso + difetto) / 2;
  }
  // Divides by the theoretical value, so it must not be 0; expectNearest calls this only when
  // errorDefined is set.
  mpq_class error(float theoretical) const {
    const mpq_class t = exactValue(theoretical);
    return 100 * (t - medio) / t;
  }
};

void expectNearest(const RunValues& run, const float* theoretical) {
  const RunResults results = run.results(theoretical);
  const Reference exact(run);
  std::ostringstream whereText;
  whereText << "[" << run.a << ", " << run.b << "] n " << run.n() << ": ";
  const std::string where = whereText.str();
  EXPECT_EQ(nearestFault(exact.step, results.step), "") << where << "step";
  EXPECT_EQ(bitsOf(exactStep(run.a, run.b, run.n())), bitsOf(results.step)) << where;
  EXPECT_EQ(nearestFault(exact.eccesso, results.eccesso), "") << where << "eccesso";
  EXPECT_EQ(nearestFault(exact.difetto, results.difetto), "") << where << "difetto";
  EXPECT_EQ(nearestFault(exact.medio, results.medio), "") << where << "medio";
  EXPECT_EQ(results.errorDefined, theoretical != nullptr && *theoretical != 0) << where;
  if (results.errorDefined) {
    EXPECT_EQ(nearestFault(exact.error(*theoretical), results.error), "") << where << "error";
  }
}

TEST(ExactResults, XOnZeroToOneInThreeParts) {
  // 11184810 is (2^25 - 2) / 3 and below 2^24, so both products are exact floats, just under 1/3
  // and 2/3. The four values add up to 2 - 2^-24.
  const RunValues run{0, 1, {0, 11184810 * 0x1p-25f, 11184810 * 0x1p-24f, 1}};
  const float theoretical = 0.5f;
  const RunResults results = run.results(&theoretical);
  EXPECT_EQ(printed("%f", results.eccesso), "0.666667");
  EXPECT_EQ(printed("%f", results.difetto), "0.333333");
  EXPECT_EQ(printed("%f", results.medio), "0.500000");
  // The exact mean is 0.5 - (2/3) 2^-25: the error is 100 (4/3) 2^-25.
  EXPECT_EQ(bitsOf(results.error), bitsOf(static_cast<float>(400.0 / 3.0 * 0x1p-25)));
  EXPECT_EQ(printed("%.6e", results.error), "3.973643e-06");
  expectNearest(run, &theoretical);
}

// f = 1 gives b - a exactly (rounded once where it is not a float) for
// every n, and an error of 0 against b - a.
TEST(ExactResults, OneGivesTheWidth) {
  const struct {
    float a, b;
  } bounds[] = {{0, 1},           {-1, 2},      {1.5f, 2.75f}, {0.1f, 0.7f},
                {-3e20f, 1e-20f}, {-1e-30f, 1}, {0, 0x1p-140f}};
  for (const auto& [a, b] : bounds) {
    // The n + 1 ones less an end value leave a sum of n, which cancels the division by n.
    for (const long long n : {1LL, 3LL, 7LL, 1000LL, 4097LL}) {
      const RunValues run{a, b, std::vector<float>(static_cast<std::size_t>(n + 1), 1.0f)};
      const float width = exactStep(a, b, 1);
      const RunResults results = run.results(&width);
      EXPECT_EQ(nearestFault(exactValue(b) - exactValue(a), width), "");
      for (const float printedValue : {results.eccesso, results.difetto, results.medio}) {
        EXPECT_EQ(bitsOf(printedValue), bitsOf(width)) << a << " " << b << " " << n;
      }
      EXPECT_TRUE(results.errorDefined);
      // Where the width is not a float, the error is not 0: for -3e20 and 1e-20 the theoretical
      // value is rounded to 3e20, and the error is about -3.3e-39.
      if (exactValue(b) - exactValue(a) == exactValue(width)) {
        EXPECT_EQ(bitsOf(results.error), 0u) << a << " " << b << " " << n;
      }
      expectNearest(run, &width);
    }
  }
}

TEST(ExactResults, NoErrorWithoutANonzeroTheoreticalValue) {
  const RunValues run{0, 1, std::vector<float>(1001, 1.0f)};
  const float zero = 0, minusZero = -0.0f;
  // The cast gives the list a single element type; a bare nullptr beside float pointers would not
  // compile.
  for (const float* theoretical : {static_cast<const float*>(nullptr), &zero, &minusZero}) {
    const RunResults results = run.results(theoretical);
    EXPECT_FALSE(results.errorDefined);
    EXPECT_EQ(results.eccesso, 1.0f);
    EXPECT_EQ(results.difetto, 1.0f);
    EXPECT_EQ(results.medio, 1.0f);
  }
}

TEST(ExactResults, BeyondTheFloatRangeGivesInfinities) {
  const float one = 1;
  for (const float f : {1.0f, -1.0f}) {
    // Here n is 2 and the width 2 FLT_MAX, which overflows as a float, yet the step is exactly
    // FLT_MAX. The sums are 2f, so the integrals are 2f FLT_MAX, out of range, and the error takes
    // the opposite sign.
    const RunValues run{-FLT_MAX, FLT_MAX, {f, f, f}};
    const RunResults results = run.results(&one);
    EXPECT_EQ(results.step, FLT_MAX);
    EXPECT_EQ(results.eccesso, f * INFINITY);
    EXPECT_EQ(results.difetto, f * INFINITY);
    EXPECT_EQ(results.medio, f * INFINITY);
    EXPECT_EQ(results.error, -f * INFINITY);
    expectNearest(run, &one);
  }
  EXPECT_EQ(exactStep(-FLT_MAX, FLT_MAX, 1), INFINITY);
}

TEST(ExactResults, SubnormalResultsAreRoundedAtTheirSpacing) {
  const float tiny = 0x1p-149f;
  // In the second run eccesso is 0.625 units of 2^-149 and rounds to 1, difetto is 0.375 and
  // rounds to 0, and medio is 0.5, a tie that goes to the even 0.
  const std::vector<RunValues> runs = {
      {0, 3 * tiny, {1, 1, 1}},  // step 1.5 2^-149: a tie to 2 2^-149
      {0, 0x1p-120f, {0x1p-30f, 0x1p-31f, 0x1p-29f}},
      {-0x1p-126f, 0x1p-126f, {tiny, -tiny, 3 * tiny, tiny}},
      {0, 1, {0x1p-126f, -0x1p-127f, 5 * tiny}},  // sums below the normal range
  };
  const float theoretical = 0x1p-130f;
  for (const RunValues& run : runs) expectNearest(run, &theoretical);
  EXPECT_EQ(runs[0].results(nullptr).step, 2 * tiny);
}

TEST(ExactResults, RandomRunsAreRoundedOnce) {
  std::mt19937_64 random(13);
  std::uniform_real_distribution<float> bound(-100, 100), value(-1e3f, 1e3f);
  for (int trial = 0; trial < 300; ++trial) {
    float a = bound(random), b = bound(random);
    if (a > b) std::swap(a, b);
    RunValues run{a, b, {}};
    const long long n = 1 + static_cast<long long>(random() % 300);
    for (long long k = 0; k <= n; ++k) {
      const float v = value(random);
      // Every third trial scales each value by its own power of two from 2^-100 to 2^99, so that
      // blocks tend to span too many exponents for one double sum and go in value by value. The
      // largest stay below 2^109, so none overflows.
      run.values.push_back(trial % 3 == 0 ? std::ldexp(v, static_cast<int>(random() % 200) - 100)
                                          : v);
    }
    const float theoretical = value(random);
    expectNearest(run, &theoretical);
  }
}

}  // namespace
