#include "dialogue/second_opinion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "testing/compiled_text.h"

namespace {

CompiledFunction compiled(const std::string& text) { return compiledFromText(text); }

float step(float a, float b, long double parts) {
  return static_cast<float>((static_cast<long double>(b) - a) / parts);
}

SecondOpinion opinion(const std::string& text, float a, float b, long double parts) {
  SecondOpinion out;
  formSecondOpinion(compiled(text), a, b, parts, step(a, b, parts), out);
  return out;
}

// Within ulps float spacings of expected, as the printed float shows it.
void expectNearFloat(long double value, long double expected, int ulps) {
  const float rounded = static_cast<float>(value);
  const float target = static_cast<float>(expected);
  const float spacing = std::nextafter(std::fabs(target), INFINITY) - std::fabs(target);
  EXPECT_LE(std::fabs(rounded - target), ulps * spacing) << rounded << " against " << target;
}

}  // namespace

TEST(SecondOpinion, ConstantOneGivesTheLengthForEveryNumberOfParts) {
  struct Case {
    float a, b;
    long double parts;
  };
  const Case cases[] = {{0, 1, 1},    {0, 1, 3},     {0, 1, 10},       {0, 1, 12},
                        {0, 1, 1000}, {-1, 1, 7},    {2, 5, 100000},   {0, 1, 10000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.a << ", " << c.b << "] " << c.parts << " parts");
    const SecondOpinion o = opinion("1", c.a, c.b, c.parts);
    ASSERT_TRUE(o.computed);
    EXPECT_EQ(o.exactAbscissae, static_cast<long long>(c.parts) + 1);
    EXPECT_EQ(o.som, c.parts + 1);
    expectNearFloat(o.sums.eccesso, c.b - c.a, 1);
    expectNearFloat(o.sums.difetto, c.b - c.a, 1);
    expectNearFloat(o.sums.medio, c.b - c.a, 1);
  }
}

TEST(SecondOpinion, XGivesTheExactRectangleSums) {
  for (long double n : {1.0L, 3.0L, 10.0L, 12.0L, 1000.0L, 10000000.0L}) {
    SCOPED_TRACE(testing::Message() << n << " parts");
    const SecondOpinion o = opinion("x", 0, 1, n);
    ASSERT_TRUE(o.computed);
    EXPECT_EQ(o.prim, 0.0f);
    EXPECT_EQ(o.ulti, 1.0f);  // the last abscissa is b, however the step rounds
    expectNearFloat(o.sums.eccesso, (n + 1) / (2 * n), 2);
    expectNearFloat(o.sums.difetto, (n - 1) / (2 * n), 2);
    expectNearFloat(o.sums.medio, 0.5L, 2);
  }
}

TEST(SecondOpinion, CountsTheFaithfulWalkAgainstNPlusOne) {
  const SecondOpinion many = opinion("sen(x)+2", 0, 1, 10000000);
  EXPECT_EQ(many.faithfulAbscissae, 9456692);
  EXPECT_EQ(many.exactAbscissae, 10000001);
  // Far more than the drifting walk's 2.144766: the sums of sen(x)+2 close
  // in on its integral, 2.4596977.
  expectNearFloat(many.sums.medio, 2.45969769413186L, 4);

  EXPECT_EQ(opinion("x", 0, 1, 10).faithfulAbscissae, 10);  // 1.0000001 passes b
  EXPECT_EQ(opinion("x", 0, 1, 3).faithfulAbscissae, 4);
  // Floats 0.125 apart near 2^20 and a step of 1/64: the walk stops
  // advancing at a; the exact abscissae do not depend on it.
  const SecondOpinion stuck = opinion("1", 1048576, 1048577, 64);
  EXPECT_EQ(stuck.faithfulAbscissae, -1);
  ASSERT_TRUE(stuck.computed);
  EXPECT_EQ(stuck.exactAbscissae, 65);
  EXPECT_EQ(static_cast<float>(stuck.sums.eccesso), 1.0f);
}

TEST(SecondOpinion, FractionalPartsTakeTheWholePart) {
  // 2.5 parts: the step is 0.4 and the abscissae 0, 0.4 and 0.8, as in the
  // run; below one part only a is evaluated and every sum is 0.
  const SecondOpinion two = opinion("x", 0, 1, 2.5L);
  EXPECT_EQ(two.exactAbscissae, 3);
  EXPECT_EQ(two.faithfulAbscissae, 3);
  EXPECT_EQ(static_cast<float>(two.sums.eccesso), static_cast<float>((0.4L + 0.8L) * 0.4f));
  const SecondOpinion half = opinion("x", 0, 1, 0.5L);
  EXPECT_EQ(half.exactAbscissae, 1);
  EXPECT_EQ(half.sums.eccesso, 0);
  EXPECT_EQ(half.sums.difetto, 0);
}

TEST(SecondOpinion, FailedPointsCountZero) {
  // The square root refuses 0: the first point fails.
  const SecondOpinion o = opinion("rad(x)", 0, 1, 4);
  EXPECT_EQ(o.failedPoints, 1);
  EXPECT_EQ(o.prim, 0.0f);
  expectNearFloat(o.sums.eccesso, (std::sqrt(0.25L) + std::sqrt(0.5L) + std::sqrt(0.75L) + 1) / 4,
                  1);
}

TEST(SecondOpinion, RefusesMoreAbscissaeThanAWalkCanTake) {
  const SecondOpinion o = opinion("x", 0, 1, 1e12L);
  EXPECT_FALSE(o.computed);
  EXPECT_EQ(o.exactAbscissae, -1);
  EXPECT_EQ(o.faithfulAbscissae, -1);
}
