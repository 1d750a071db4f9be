#include "picture/picture_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Each abscissa is the float nearest to its column's centre, for bounds of
// every kind: all of them in [a, b] and ascending, none lost to the
// overflow of b - a, and where floats are wider apart than the columns,
// each column's centre rounded to the float nearest to it.
TEST(PictureCurve, TheAbscissaeAreTheColumnsCentres) {
  const struct {
    float a, b;
    int columns;
  } cases[] = {{0, 1, 1000}, {-1, 1, 7}, {1e6f, 1e6f + 1, 1000}, {-3.4028235e38f, 3.4028235e38f, 1000}, {2, 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.b);
    auto curve = std::make_unique<PictureCurve>();
    placeCurveAbscissae(c.a, c.b, c.columns, curve->x);
    const long double width = (static_cast<long double>(c.b) - c.a) / c.columns;
    for (int k = 0; k < c.columns; ++k) {
      const long double centre = c.a + (k + 0.5L) * width;
      EXPECT_EQ(curve->x[k], static_cast<float>(centre)) << k;
      if (k > 0) {
        EXPECT_GE(curve->x[k], curve->x[k - 1]) << k;
      }
    }
    EXPECT_GE(curve->x[0], c.a);
    EXPECT_LE(curve->x[c.columns - 1], c.b);
  }
}

std::unique_ptr<PictureCurve> sampled(double (*f)(double), int count) {
  auto curve = std::make_unique<PictureCurve>();
  curve->count = count;
  for (int k = 0; k < count; ++k) {
    curve->x[k] = (k + 0.5f) / count;
    const double v = f(curve->x[k]);
    curve->failed[k] = !std::isfinite(v);
    curve->value[k] = curve->failed[k] ? 0 : static_cast<float>(v);
  }
  return curve;
}

// The body of the curve: its whole range where f is smooth, without the few
// samples next to a pole, without failed samples; none without a value.
TEST(PictureCurve, TheBodyLeavesOutTheSamplesNextToAPole) {
  double low = 0, high = 0;
  ASSERT_TRUE(curveBodyRange(*sampled([](double x) { return std::sin(2 * std::numbers::pi * x); }, 1000), low, high));
  EXPECT_NEAR(low, -1, 0.02);
  EXPECT_NEAR(high, 1, 0.02);

  // 1/x on (0, 1): the 5 % nearest to 0 reach past 20, as the 5 % nearest
  // to 1 lie below 1/0.95.
  ASSERT_TRUE(curveBodyRange(*sampled([](double x) { return 1 / x; }, 1000), low, high));
  EXPECT_NEAR(low, 1 / 0.95, 0.01);
  EXPECT_LT(high, 21);
  EXPECT_GT(high, 19);

  // The square root fails below 1/2: only the samples above count.
  ASSERT_TRUE(curveBodyRange(*sampled([](double x) { return x < 0.5 ? NAN : x; }, 1000), low, high));
  EXPECT_NEAR(low, 0.525, 0.01);
  EXPECT_NEAR(high, 0.975, 0.01);

  EXPECT_FALSE(curveBodyRange(*sampled([](double) { return static_cast<double>(NAN); }, 1000), low, high));
  EXPECT_FALSE(curveBodyRange(PictureCurve(), low, high));
}

}  // namespace
