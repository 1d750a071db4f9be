#include "integration/exact_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "integration/nearest_check.h"

namespace {

// The sum's integer, read independently of the code under test.
mpz_class valueOf(const WideInteger& wide) {
  mpz_class value = 0;
  for (int limb = kWideLimbs - 1; limb >= 0; --limb)
    value = (value << 64) + mpz_class(wide.limb[limb]);
  if ((wide.limb[kWideLimbs - 1] >> 63) != 0) value -= mpz_class(1) << (64 * kWideLimbs);
  return value;
}

mpz_class referenceUnits(const std::vector<float>& values) {
  mpq_class sum = 0;
  for (const float v : values) sum += exactValue(v);
  sum *= mpq_class(mpz_class(1) << 149);
  sum.canonicalize();
  EXPECT_EQ(sum.get_den(), 1);
  return sum.get_num();
}

bool sameBytes(const WideInteger& x, const WideInteger& y) {
  return std::equal(std::begin(x.limb), std::end(x.limb), std::begin(y.limb));
}

// ExactSum is large: on the heap, as a test may hold several.
std::unique_ptr<ExactSum> newSum() { return std::make_unique<ExactSum>(); }

mpz_class sumInBlocks(const std::vector<float>& values, int blockLength) {
  auto sum = newSum();
  for (std::size_t first = 0; first < values.size(); first += blockLength) {
    const int count = static_cast<int>(std::min<std::size_t>(blockLength, values.size() - first));
    addToSum(*sum, values.data() + first, count);
  }
  return valueOf(sumInUnits(*sum));
}

float randomFinite(std::mt19937_64& random) {
  for (;;) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(x)) return x;
  }
}

// Value sets for each way in: blocks of one sign and nearby exponents (summed
// in double), blocks of every exponent (value by value), and the edges.
std::vector<std::vector<float>> valueSets() {
  std::mt19937_64 random(3);
  std::vector<std::vector<float>> sets;
  std::vector<float> smooth, unit, everything, edges, subnormals;
  for (int k = 0; k < 6400; ++k) {
    smooth.push_back(2.5f + 0.5f * std::sin(0.001f * static_cast<float>(k)));
    unit.push_back(static_cast<float>(k) / 6400.0f);  // from 0, as f(x) = x on [0, 1]
    everything.push_back(randomFinite(random));
    subnormals.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random() % 0x800000) |
                                              (k % 2 == 0 ? 0x80000000u : 0u)));
  }
  for (const float v : {0.0f, -0.0f, 0x1p-149f, -0x1p-149f, 0x1p-126f, FLT_MAX, -FLT_MAX, FLT_MAX,
                        1.0f, -0x1p-126f, 0x1.fffffep-127f, 3.0f, 0x1p-23f}) {
    edges.push_back(v);
  }
  sets = {smooth, unit, everything, edges, subnormals};
  // The widest span a block sums in double (23) and one more: 63 values of
  // the top exponent with every significand bit set and one of the lowest
  // with its last bit set, whose double sum would round at a span of 24.
  for (const int span : {23, 24}) {
    std::vector<float> block(63, 0x1.fffffep+10f);
    block.push_back(std::ldexp(0x1.000002p0f, 10 - span));
    sets.push_back(block);
  }
  // The same for a long block of 256 values, whose widest span is 21.
  for (const int span : {21, 22}) {
    std::vector<float> block(255, 0x1.fffffep+10f);
    block.push_back(std::ldexp(0x1.000002p0f, 10 - span));
    sets.push_back(block);
  }
  // All zeros, with both signs.
  sets.push_back(std::vector<float>(128, -0.0f));
  sets.back()[5] = 0.0f;
  return sets;
}

TEST(ExactSum, EqualsTheExactSumInAnyBlocks) {
  for (const std::vector<float>& values : valueSets()) {
    const mpz_class expected = referenceUnits(values);
    for (const int blockLength : {64, 1, 7, 100, 256, 300, 4096}) {
      EXPECT_EQ(sumInBlocks(values, blockLength), expected)
          << values.size() << " values starting " << values[0] << ", blocks of " << blockLength;
    }
  }
}

TEST(ExactSum, CancellingValuesLeaveExactlyTheRest) {
  std::mt19937_64 random(5);
  std::vector<float> pairs;
  for (int k = 0; k < 3200; ++k) {
    const float x = randomFinite(random);
    pairs.push_back(x);
    pairs.push_back(-x);
  }
  std::shuffle(pairs.begin(), pairs.end(), random);
  EXPECT_EQ(sumInBlocks(pairs, 64), 0);

  std::vector<float> bigTinyBig(64, 0.0f);
  bigTinyBig[0] = FLT_MAX;
  bigTinyBig[30] = 0x1p-149f;
  bigTinyBig[63] = -FLT_MAX;
  EXPECT_EQ(sumInBlocks(bigTinyBig, 64), 1);
  auto sum = newSum();
  for (const float v : {1e30f, 0x1p-140f, -1e30f}) addToSum(*sum, v);
  EXPECT_EQ(valueOf(sumInUnits(*sum)), 512);
}

// Threads each sum a part of the points and merge: any split and any order
// gives the same bytes.
TEST(ExactSum, AnySplitAndOrderMergesToTheSameBytes) {
  std::mt19937_64 random(9);
  for (const std::vector<float>& set : valueSets()) {
    std::vector<float> values = set;
    auto whole = newSum();
    addToSum(*whole, values.data(), static_cast<int>(values.size()));
    const WideInteger expected = sumInUnits(*whole);
    for (int trial = 0; trial < 5; ++trial) {
      std::shuffle(values.begin(), values.end(), random);
      const int parts = 1 + static_cast<int>(random() % 5);
      std::vector<std::unique_ptr<ExactSum>> sums;
      for (int p = 0; p < parts; ++p) sums.push_back(newSum());
      for (std::size_t first = 0; first < values.size();) {
        const std::size_t count = std::min<std::size_t>(1 + random() % 130, values.size() - first);
        addToSum(*sums[random() % parts], values.data() + first, static_cast<int>(count));
        first += count;
      }
      for (int p = 1; p < parts; ++p) mergeSums(*sums[0], *sums[p]);
      EXPECT_TRUE(sameBytes(sumInUnits(*sums[0]), expected)) << values.size() << " values";
    }
  }
}

// The worst case for the bins and the total: 2^32 values in blocks whose
// double sums are just below 2^53 units, all in one bin, near 2^160 units in
// all; and the same blocks negated over a few carries.
TEST(ExactSum, TwoToThe32LargestValuesStayExact) {
  std::vector<float> block(64, FLT_MAX);
  block[17] = std::ldexp(0x1.000002p0f, 104);  // exponent 23 below FLT_MAX's
  const mpz_class blockUnits = referenceUnits(block);
  auto sum = newSum();
  constexpr long kBlocks = 1L << 26;
  for (long k = 0; k < kBlocks; ++k) addToSum(*sum, block.data(), 64);
  EXPECT_EQ(valueOf(sumInUnits(*sum)), blockUnits * kBlocks);

  for (float& v : block) v = -v;
  auto negative = newSum();
  constexpr long kFewBlocks = 5000;
  for (long k = 0; k < kFewBlocks; ++k) addToSum(*negative, block.data(), 64);
  EXPECT_EQ(valueOf(sumInUnits(*negative)), -blockUnits * kFewBlocks);
}

// Blocks of every exponent go value by value: their bins too are carried in
// time, over many carries.
TEST(ExactSum, ValueByValueBinsStayExactOverManyCarries) {
  std::vector<float> block(64, FLT_MAX);
  for (int j = 0; j < 64; j += 2) block[j] = 0x1p-149f * static_cast<float>(j + 1);
  auto sum = newSum();
  constexpr long kBlocks = 5000;
  for (long k = 0; k < kBlocks; ++k) addToSum(*sum, block.data(), 64);
  EXPECT_EQ(valueOf(sumInUnits(*sum)), referenceUnits(block) * kBlocks);
}

}  // namespace
