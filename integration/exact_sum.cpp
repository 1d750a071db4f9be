#include "integration/exact_sum.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "integration/exact_vector.h"

// Two ways in. A block of 256 values whose biased exponents span at most 21,
// or of 64 whose exponents span at most 23 (subnormals counted as 1, zeros
// left out), sums exactly in double, in any order (exact_vector.h says why).
// That sum goes into blockBins[e] as an integer, e the lowest exponent. Any other block, and values added
// one at a time, go value by value into valueBins by sign and exponent, the
// significand's magnitude (at most 2^24) with no negation.
//
// No bin can overflow: a block adds less than 2^53 to any one bin (64 values
// of at most 2^24 for valueBins), and the bins are carried into total after
// kBlocksBetweenCarries blocks, which keeps every bin below 2^63. total
// itself holds any sum of 2^32 floats, which is below 2^309 units of 2^-149.
//
// The double sums take subnormal floats as they are: the program leaves the
// floating-point environment as it starts (no flushing to zero).

namespace {

using Uint128 = unsigned __int128;

constexpr int kBlocksBetweenCarries = 1024;

// The weight of a bin as a shift of 2^-149: biased exponent e >= 1 has units
// of 2^(e - 150); the subnormals (e = 0) share the units of e = 1.
int unitShift(int biasedExponent) { return std::max(biasedExponent, 1) - 1; }

// total += value * 2^shift, 0 <= shift < 64 * (kWideLimbs - 2).
void addShifted(WideInteger& total, std::int64_t value, int shift) {
  const int first = shift / 64;
  const Uint128 shifted = static_cast<Uint128>(static_cast<__int128>(value)) << (shift % 64);
  const std::uint64_t extension = value < 0 ? ~std::uint64_t{0} : 0;
  Uint128 carry = 0;
  for (int limb = first; limb < kWideLimbs; ++limb) {
    const std::uint64_t part = limb == first       ? static_cast<std::uint64_t>(shifted)
                               : limb == first + 1 ? static_cast<std::uint64_t>(shifted >> 64)
                                                   : extension;
    carry += static_cast<Uint128>(total.limb[limb]) + part;
    total.limb[limb] = static_cast<std::uint64_t>(carry);
    carry >>= 64;
  }
}

void addWide(WideInteger& total, const WideInteger& more) {
  Uint128 carry = 0;
  for (int limb = 0; limb < kWideLimbs; ++limb) {
    carry += static_cast<Uint128>(total.limb[limb]) + more.limb[limb];
    total.limb[limb] = static_cast<std::uint64_t>(carry);
    carry >>= 64;
  }
}

void addBinsTo(const ExactSum& sum, WideInteger& total) {
  for (int e = 1; e < 255; ++e) {
    if (sum.blockBins[e] != 0) addShifted(total, sum.blockBins[e], unitShift(e));
  }
  for (int index = 0; index < 512; ++index) {
    if (sum.valueBins[index] == 0) continue;
    const auto magnitude = static_cast<std::int64_t>(sum.valueBins[index]);
    addShifted(total, index >= 256 ? -magnitude : magnitude, unitShift(index & 0xFF));
  }
}

void carry(ExactSum& sum) {
  addBinsTo(sum, sum.total);
  std::memset(sum.blockBins, 0, sizeof sum.blockBins);
  std::memset(sum.valueBins, 0, sizeof sum.valueBins);
  sum.blocksSinceCarry = 0;
}

void countBlock(ExactSum& sum) {
  if (++sum.blocksSinceCarry == kBlocksBetweenCarries) carry(sum);
}

void addOneByOne(ExactSum& sum, const float* values, int count) {
  for (int j = 0; j < count; ++j) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(values[j]);
    const std::uint32_t index = bits >> 23;
    const std::uint32_t implicitBit = static_cast<std::uint32_t>((index & 0xFF) != 0) << 23;
    sum.valueBins[index] += (bits & 0x7FFFFF) | implicitBit;
  }
}

// As sumBlockVector (exact_vector.h), in loops the compiler can vectorize
// with the baseline instructions: the exponents by signed comparisons (the
// bits less 1, with a zero's -1 turned into the largest positive value), the
// sum in eight accumulators.
bool sumBlockScalar(const float* values, int count, long long& units, int& bin) {
  std::int32_t largest = 0, smallestLess1 = 0x7FFFFFFF;
  for (int j = 0; j < count; ++j) {
    const std::int32_t magnitude = std::bit_cast<std::int32_t>(values[j]) & 0x7FFFFFFF;
    largest = std::max(largest, magnitude);
    smallestLess1 = std::min(smallestLess1, (magnitude - 1) & 0x7FFFFFFF);
  }
  const int top = largest >> 23;
  const int lowest = std::max(smallestLess1 >> 23, 1);
  if (top - lowest > exactSpan(count)) return false;
  double sums[8] = {};
  for (int j = 0; j < count; j += 8) {
    for (int lane = 0; lane < 8; ++lane) sums[lane] += static_cast<double>(values[j + lane]);
  }
  const double sum =
      ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
  units = 0;
  bin = 1;
  if (sum == 0) return true;
  const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(1023 + 150 - lowest) << 52);
  units = static_cast<long long>(sum * scale);
  bin = lowest;
  return true;
}

// Tries the block of count values as one exact double sum; gives false,
// adding nothing, where its exponents span too far.
bool addExactBlock(ExactSum& sum, const float* values, int count, bool vector) {
  long long units;
  int bin;
  const bool exact = vector ? sumBlockVector(values, count, units, bin) : sumBlockScalar(values, count, units, bin);
  if (!exact) return false;
  sum.blockBins[bin] += units;
  countBlock(sum);
  return true;
}

void addBlock(ExactSum& sum, const float* values, bool vector) {
  if (addExactBlock(sum, values, kSumBlock, vector)) return;
  addOneByOne(sum, values, kSumBlock);
  countBlock(sum);
}

}  // namespace

void addToSum(ExactSum& sum, const float* values, int count) {
  static const bool vector = exactVectorAvailable();
  // A long block spreads the cost of finding its span and of adding up its
  // accumulators over four times the values; where its span is too wide for
  // one double sum, its short blocks may still each be exact.
  for (; count >= kLongSumBlock; count -= kLongSumBlock, values += kLongSumBlock) {
    if (addExactBlock(sum, values, kLongSumBlock, vector)) continue;
    for (int part = 0; part < kLongSumBlock; part += kSumBlock) addBlock(sum, values + part, vector);
  }
  for (; count >= kSumBlock; count -= kSumBlock, values += kSumBlock) addBlock(sum, values, vector);
  if (count > 0) {
    addOneByOne(sum, values, count);
    countBlock(sum);
  }
}

void addToSum(ExactSum& sum, float value) { addToSum(sum, &value, 1); }

void mergeSums(ExactSum& into, const ExactSum& from) { addWide(into.total, sumInUnits(from)); }

WideInteger sumInUnits(const ExactSum& sum) {
  WideInteger total = sum.total;
  addBinsTo(sum, total);
  return total;
}
