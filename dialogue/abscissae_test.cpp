#include "dialogue/abscissae.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

std::vector<float> walk(float a, float b, float passo, int block = 3) {
  std::vector<float> all;
  float ind = a;
  float out[8];
  while (int n = fillAbscissae(ind, b, passo, out, block)) all.insert(all.end(), out, out + n);
  return all;
}

float step(float a, float b, long double parts) {
  return static_cast<float>((static_cast<long double>(b) - a) / parts);
}

}  // namespace

TEST(Abscissae, FourPartsAreExact) {
  EXPECT_EQ(walk(0, 1, step(0, 1, 4)), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
}

TEST(Abscissae, TenPartsStopOneStepShortOfB) {
  std::vector<float> xs = walk(0, 1, step(0, 1, 10));
  ASSERT_EQ(xs.size(), 10u);
  EXPECT_EQ(xs[3], 0.30000001192092896f);
  EXPECT_EQ(xs[7], 0.70000004768371582f);
  EXPECT_EQ(xs[9], 0.90000009536743164f);
}

TEST(Abscissae, TwelvePartsEndOneSpacingBelowB) {
  std::vector<float> xs = walk(0, 1, step(0, 1, 12));
  ASSERT_EQ(xs.size(), 13u);
  EXPECT_EQ(xs.back(), 0.99999988079071045f);
}

TEST(Abscissae, ThreePartsReachB) {
  EXPECT_EQ(walk(0, 1, step(0, 1, 3)), (std::vector<float>{0, 0.33333334f, 0.66666669f, 1}));
}

TEST(Abscissae, FractionalNumbersOfParts) {
  EXPECT_EQ(walk(0, 1, step(0, 1, 2.5L)), (std::vector<float>{0, 0.4f, 0.8f}));
  EXPECT_EQ(walk(0, 1, step(0, 1, 0.5L)), (std::vector<float>{0}));
}

TEST(Abscissae, CountsTheWalkAndFindsStepsThatCannotAdvance) {
  EXPECT_EQ(countAbscissae(0, 1, 0.25f), 5);
  EXPECT_EQ(countAbscissae(0, 1, step(0, 1, 12)), 13);
  EXPECT_EQ(countAbscissae(1, 1, 0), -1);
  // Half the float spacing at 1 and less: adding it rounds back.
  EXPECT_EQ(countAbscissae(0, 2, std::numeric_limits<float>::epsilon() / 2), -1);
  EXPECT_GT(countAbscissae(0, 2, std::numeric_limits<float>::epsilon() * 2), 0);
  EXPECT_EQ(countAbscissae(0, 1, std::numeric_limits<float>::quiet_NaN()), -1);
  EXPECT_EQ(countAbscissae(0, 1, std::numeric_limits<float>::infinity()), 1);
}

// The shortcut that skips the counting walk must never pass a step that
// the walk would find stuck.
TEST(Abscissae, AWalkSurelyAdvancesOnlyWhereTheCountFindsNoStuckStep) {
  const float epsilon = std::numeric_limits<float>::epsilon();
  struct Case {
    float a, b, passo;
    bool sure;
  };
  const Case cases[] = {
      {0, 1, 0.25f, true},
      {0, 1, step(0, 1, 10000000), true},
      {-3, 2, 1e-3f, true},
      {0, 2, epsilon * 2, true},
      {0, 2, epsilon * 1.01f, true},   // just over half the spacing at 2
      {0, 2, epsilon, false},          // exactly half: the walk can tell, the shortcut cannot
      {0, 2, epsilon / 2, false},
      {-2, 0, epsilon, false},
      {0, 1, 0, false},
      {0, 1, std::numeric_limits<float>::quiet_NaN(), false},
      {0, std::numeric_limits<float>::max(), 1e30f, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(walkSurelyAdvances(c.a, c.b, c.passo), c.sure) << c.a << " " << c.b << " " << c.passo;
    if (c.sure) {
      EXPECT_GT(countAbscissae(c.a, c.b, c.passo), 0);
    }
  }
  // Random steps around the spacing at b: where the shortcut says sure, the
  // walk ends.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> bound(-4, 4);
  std::uniform_real_distribution<float> scale(0.25f, 4.0f);
  for (int i = 0; i < 2000; ++i) {
    float a = bound(random), b = a + 1e-3f * scale(random);
    float largest = std::max(std::fabs(a), std::fabs(b));
    float passo = (std::nextafter(largest, INFINITY) - largest) * scale(random);
    if (walkSurelyAdvances(a, b, passo)) {
      EXPECT_GT(countAbscissae(a, b, passo), 0) << a << " " << b;
    }
  }
  EXPECT_EQ(estimateAbscissae(0, 1, 0.25f), 5);
  EXPECT_EQ(estimateAbscissae(0, 1, std::numeric_limits<float>::infinity()), 1);
}

TEST(Abscissae, SkippingPassesWhatFillingWrites) {
  const float passo = step(0, 1, 10);
  for (int capacity : {1, 3, 10, 11}) {
    float written = 0, skipped = 0;
    float out[16];
    int filled, passed;
    do {
      filled = fillAbscissae(written, 1, passo, out, capacity);
      passed = skipAbscissae(skipped, 1, passo, capacity);
      EXPECT_EQ(passed, filled) << capacity;
      EXPECT_EQ(skipped, written) << capacity;
    } while (filled > 0);
  }
}
