#pragma once

#include <cstdint>


// The AVX2 forms of the two loops that run for every point: the estimate of
// a block of abscissae and the sum of a block of values. The build chooses
// the implementation: exact_vector.cpp on x86-64 with GCC or Clang, and
// exact_vector_plain.cpp elsewhere or with NEWTON_VECTOR_BATCH off. Both
// leave the exact work to their callers, so the results are the same bits
// with and without them.

// True when the processor has the instructions these need (always false
// where they are not built).
bool exactVectorAvailable();

// For k = first .. first + count - 1, with the estimate y = start + k *
// spacing in double: the float that both y - bound and y + bound
// round to, in out[k - first], with bit (k - first) of unsure (count / 64
// words, rounded up) clear; where the two ends round to different floats,
// out holds one of them and the bit is set. Only where
// exactVectorAvailable().
void estimateAbscissaeVector(double start, double spacing, long long first, int count, double bound, float* out,
                             std::uint64_t* unsure);

// The largest span of biased exponents (subnormals counted as 1, zeros left
// out) for which the sum of count floats is exact in double, in any order:
// with e the lowest exponent, every value is an integer multiple of 2^(e -
// 150) below 2^(e + span + 24) such units, and count of them stay below
// 2^53 units while count * 2^(span + 24) does.
constexpr int kSumBlock = 64;
constexpr int kLongSumBlock = 256;
constexpr int exactSpan(int count) { return count == kLongSumBlock ? 21 : 23; }

// A block of count (kSumBlock or kLongSumBlock) finite floats whose biased
// exponents span at most exactSpan(count) has an exact sum of units * 2^(bin
// - 150); for such a block sets units and bin (1 to 254) and gives true, for
// any other block gives false. Only where exactVectorAvailable().
bool sumBlockVector(const float* values, int count, long long& units, int& bin);
