#include "dialogue/abscissae.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

namespace {

// The walk as the evaluation loop writes it: n additions of passo from x,
// one after the other, the abscissae before each (x itself first).
std::vector<float> plainSteps(float x, float passo, int n) {
  std::vector<float> all;
  for (int k = 0; k < n; ++k, x = x + passo) all.push_back(x);
  return all;
}

// countAbscissae's answer by one addition for each abscissa, giving up
// (with -2) after limit of them.
long long plainCount(float a, float b, float passo, long long limit) {
  long long count = 0;
  for (float ind = a; !(ind > b); ++count) {
    if (count == limit) return -2;
    float next = ind + passo;
    if (!(next > ind)) return -1;
    ind = next;
  }
  return count;
}

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The walk jumped ahead against the walk added up: the count up to b, the
// abscissae of a block from a and from a later start, and single jumps, all
// bit for bit.
void expectSameWalk(float a, float b, float passo, long long limit = 3000000) {
  const auto where = ::testing::Message() << std::hexfloat << "a " << a << " b " << b << " passo " << passo;
  const long long want = plainCount(a, b, passo, limit);
  ASSERT_NE(want, -2) << where << ": the case walks too far for the test";
  EXPECT_EQ(countAbscissae(a, b, passo), want) << where;
  const int n = static_cast<int>(std::min<long long>(std::max<long long>(want, 0) + 3, limit));
  const std::vector<float> plain = plainSteps(a, passo, n);
  std::vector<float> filled(n);
  fillAbscissaeFrom(a, passo, filled.data(), n);
  for (int k = 0; k < n; ++k) {
    if (bits(filled[k]) != bits(plain[k])) {
      ADD_FAILURE() << where << ": abscissa " << k << " is " << filled[k] << ", not " << plain[k];
      break;
    }
  }
  for (int k : {0, 1, 2, n / 3, n / 2, n - 1}) {
    if (k < 0 || k >= n) continue;
    EXPECT_EQ(bits(abscissaAfter(a, passo, k)), bits(plain[k])) << where << " after " << k;
    // A block starting in the middle of the walk.
    const int rest = std::min(n - k, 5000);
    std::vector<float> block(rest);
    fillAbscissaeFrom(plain[k], passo, block.data(), rest);
    for (int j = 0; j < rest; ++j) {
      if (bits(block[j]) != bits(plain[k + j])) {
        ADD_FAILURE() << where << ": from abscissa " << k << ", the " << j << "th differs";
        break;
      }
    }
  }
}

float spacingAt(float x) { return std::nextafter(std::fabs(x), INFINITY) - std::fabs(x); }

}  // namespace

// The cases where jumping ahead could go wrong: powers of two crossed up
// and down, ranges across 0, subnormal abscissae and steps, sums exactly
// halfway between two floats, steps larger than the abscissa, the end at b,
// the top of the float range and steps that stop moving the abscissa.
TEST(Abscissae, JumpingAheadGivesTheWalkOfOneAdditionAfterTheOther) {
  const float ulpAtOne = std::numeric_limits<float>::epsilon();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float smallest = std::numeric_limits<float>::min();
  const float largest = std::numeric_limits<float>::max();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float a, b, passo;
  };
  const Case cases[] = {
      {0, 1, step(0, 1, 4)},
      {0, 1, step(0, 1, 3)},
      {0, 1, step(0, 1, 10)},
      {0, 1, step(0, 1, 12)},
      {0, 1, step(0, 1, 2.5L)},
      {0, 1, step(0, 1, 0.5L)},
      {0, 1, step(0, 1, 1000000)},
      {0.7f, 4.3f, 1e-5f},                  // up through two powers of two
      {-3, -0.001f, 1e-5f},                 // down in magnitude through eleven
      {-1, 1, step(-1, 1, 1000000)},        // across 0
      {-1e-3f, 1e-3f, step(-1e-3f, 1e-3f, 100000)},
      {-0.0f, 1, 0.25f},                    // from -0
      {-1, -0.0f, 0.25f},                   // to -0
      {-0.75f, 0, 0.25f},                   // landing on +0
      {-100 * tiny, 100 * tiny, tiny},      // subnormal abscissae and step
      {-1e-38f, 1e-38f, 3e-42f},            // subnormal step across the normal range's bottom
      {-2 * smallest, 2 * smallest, smallest / 1024},
      {1, 1 + 4000 * ulpAtOne, 1.5f * ulpAtOne},  // every sum halfway, rounded to even
      {1 + ulpAtOne, 1 + 5001 * ulpAtOne, 2.5f * ulpAtOne},  // the first sum from an odd abscissa
      {2 - 3001 * ulpAtOne, 2 + 6000 * ulpAtOne, 1.5f * ulpAtOne},  // halfway below 2, not above
      {4 - 4000 * ulpAtOne, 4 + 8000 * ulpAtOne, 3.5f * ulpAtOne},
      {-1 - 4000 * ulpAtOne, -1, 1.5f * ulpAtOne},  // halfway towards 0
      {-2 - 3 * ulpAtOne, -2 + 3000 * ulpAtOne, 1.5f * ulpAtOne},
      {1 + ulpAtOne, 2, 0.5f * ulpAtOne},   // halfway from odd: one step, then it stops
      {1, 2, 0.5f * ulpAtOne},              // halfway from even: stops at once
      {1 - 1000 * ulpAtOne / 2, 4, ulpAtOne / 2},  // one spacing below 1, half of one from 1
      {1 - 1000 * ulpAtOne / 2, 1 + 2000 * ulpAtOne, ulpAtOne * 0.75f},
      {1e-30f, 100, 1},                     // passo far above the abscissa
      {-100, 1e-30f, 7},
      {-3, 3, 0.25f},                       // b among the abscissae
      {-3, std::nextafter(3.0f, 0.0f), 0.25f},  // b a float short of one
      {3e38f, largest, 1e31f},              // rounding up to infinity ends the walk
      {3.4e38f, inf, 1e31f},                // b infinite: the walk stops at infinity
      {-largest, -3.3e38f, 1e31f},
      {5, 1, 0.25f},                        // b below a
  };
  for (const Case& c : cases) expectSameWalk(c.a, c.b, c.passo);
  // Runs of ten million parts: the count alone.
  for (const Case& c : {Case{0, 1, step(0, 1, 10000000)}, Case{-1, 3, step(-1, 3, 10000000)},
                        Case{-2, -1e-3f, step(-2, -1e-3f, 10000000)}}) {
    EXPECT_EQ(countAbscissae(c.a, c.b, c.passo), plainCount(c.a, c.b, c.passo, 100000000)) << c.a << " " << c.b;
  }
  EXPECT_EQ(countAbscissae(0, 1, step(0, 1, 10000000)), 9456692);
}

// Steps that do not split the walk take the additions themselves.
TEST(Abscissae, StepsThatDoNotSplitAreWalkedOneByOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float passo : {0.0f, -0.0f, -0.25f, nan, inf}) {
    EXPECT_FALSE(walkSplitsExactly(passo)) << passo;
    EXPECT_EQ(countAbscissae(0, 1, passo), plainCount(0, 1, passo, 10)) << passo;
    EXPECT_EQ(bits(abscissaAfter(0.5f, passo, 3)), bits(plainSteps(0.5f, passo, 4)[3])) << passo;
    float out[4];
    fillAbscissaeFrom(0.5f, passo, out, 4);
    const std::vector<float> plain = plainSteps(0.5f, passo, 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(bits(out[k]), bits(plain[k])) << passo << " " << k;
  }
  EXPECT_TRUE(walkSplitsExactly(std::numeric_limits<float>::denorm_min()));
}

// Random walks over the whole float range: abscissae from random bits,
// steps a random number of spacings of the abscissa (many of them halfway
// multiples), b at, just below or past some abscissa of the walk.
TEST(Abscissae, JumpingAheadHoldsOverRandomWalks) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<std::uint32_t> anyBits(0, 0xff7fffffu);
  std::uniform_int_distribution<int> scaleExponent(-30, 14);
  std::uniform_int_distribution<int> halves(1, 64);
  std::uniform_int_distribution<int> length(0, 3000);
  std::uniform_int_distribution<int> pick(0, 3);
  for (int i = 0; i < 3000; ++i) {
    float a = std::bit_cast<float>(anyBits(random));
    if (pick(random) == 0) a = std::ldexp(a, -std::ilogb(a) + scaleExponent(random) / 4);  // near 1
    float passo;
    switch (pick(random)) {
      case 0:  // a whole or half number of spacings at a
        passo = spacingAt(a) * 0.5f * static_cast<float>(halves(random));
        break;
      case 1:  // any number of spacings, up to 2^14 or down to 2^-30
        passo = spacingAt(a) * std::ldexp(1.0f + static_cast<float>(random() % 1000) / 1000,
                                          scaleExponent(random));
        break;
      case 2:  // larger than the abscissa: the walk crosses 0 or many powers of two
        passo = std::fabs(a) * std::ldexp(1.0f, scaleExponent(random) / 4 + 3) / 7;
        break;
      default:
        passo = std::bit_cast<float>(anyBits(random) & 0x7fffffffu);
        break;
    }
    if (!(passo > 0) || !std::isfinite(passo)) continue;
    const std::vector<float> plain = plainSteps(a, passo, length(random) + 1);
    float b = plain.back();
    switch (pick(random)) {
      case 0: b = std::nextafter(b, -INFINITY); break;
      case 1: b = std::nextafter(b, INFINITY); break;
      default: break;
    }
    if (std::isnan(b)) continue;
    expectSameWalk(a, b, passo, 20000);
    if (HasFailure()) break;
  }
}
