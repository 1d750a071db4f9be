#pragma once

#include <cstdint>

// The exact sum of float values: no rounding at all, whatever their order,
// their signs and their exponents, for up to 2^32 values. Every finite float
// is an integer multiple of 2^-149 below 2^128, so such a sum is below 2^160
// in magnitude: an integer below 2^309 in units of 2^-149, which WideInteger
// holds with its sign. Adding is the
// run's hot path; the sums of several threads merge exactly, so the result
// is the same bytes for any split of the values.

// A signed integer of kWideLimbs 64-bit limbs, two's complement, least
// significant limb first.
constexpr int kWideLimbs = 6;
struct WideInteger {
  std::uint64_t limb[kWideLimbs] = {};
};

// Private to exact_sum.cpp; callers only create, add, merge and read.
struct ExactSum {
  // blockBins[e] counts the exact sums of blocks in units of 2^(e - 150);
  // valueBins[i] the significands of single values whose sign and biased
  // exponent are i (the float's top 9 bits). Both are carried into total
  // before they can overflow; blocksSinceCarry counts the blocks (of up to
  // 64 values) added since.
  std::int64_t blockBins[255] = {};
  std::uint64_t valueBins[512] = {};
  int blocksSinceCarry = 0;
  WideInteger total;
};

// Adds values[0..count-1] (finite floats; count >= 0). Fastest for blocks of
// 64 values.
void addToSum(ExactSum& sum, const float* values, int count);
void addToSum(ExactSum& sum, float value);

// Adds what from holds to into.
void mergeSums(ExactSum& into, const ExactSum& from);

// The sum in units of 2^-149.
WideInteger sumInUnits(const ExactSum& sum);
