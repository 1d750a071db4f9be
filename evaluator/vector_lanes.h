#pragma once

// What the vector files share: 256-bit registers of four doubles, each lane
// one point. Only the x86-64 vector files include this (CMake builds them
// for x86-64 with GCC or Clang alone).

#include <immintrin.h>

// Only the functions marked so use the vector instructions; the rest of the
// program runs on any x86-64.
#define VECTOR_CODE __attribute__((target("avx2,fma")))
#define INLINE_VECTOR_CODE __attribute__((target("avx2,fma"), always_inline)) inline

constexpr int kLanes = 4;
constexpr int kAllLanes = (1 << kLanes) - 1;

// The lanes whose mask (a comparison's all ones or all zeros) is clear, one
// bit each: a check is written as the condition under which the vector
// result holds, and the lanes where it does not go to the scalar code.
INLINE_VECTOR_CODE int lanesNotSet(__m256d mask) { return _mm256_movemask_pd(mask) ^ kAllLanes; }
INLINE_VECTOR_CODE int lanesNotSet(__m256i mask) { return lanesNotSet(_mm256_castsi256_pd(mask)); }

// The checks below give the lanes where all is well, as masks that their
// callers combine with and (GCC turns a mask combined with andnot into a
// comparison, its negation and the andnot).

// Lanes of q whose low 29 bits (the bits a rounding to float drops, for q
// in the range of normal floats) do not lie from below under to above over
// the midpoint between two floats, 2^28: no nearby value rounds to another
// float. The low bits less (2^28 - below), modulo 2^29, fall in
// [0, below + above] exactly for the lanes near a midpoint: one addition,
// one and and one comparison (every value is non-negative after the and).
template <int below, int above>
INLINE_VECTOR_CODE __m256i awayFromFloatMidpoint(__m256d q) {
  constexpr long long midpoint = 1LL << 28, lowBits = (1LL << 29) - 1;
  const __m256i low = _mm256_and_si256(
      _mm256_add_epi64(_mm256_castpd_si256(q), _mm256_set1_epi64x((lowBits + 1) - (midpoint - below))),
      _mm256_set1_epi64x(lowBits));
  return _mm256_cmpgt_epi64(low, _mm256_set1_epi64x(below + above));
}

// Lanes of q with 2^-126 <= |q| < 2^127, the range where a float has 24
// bits and a finite neighbour above: the bits without the sign (shifted
// out), less those of 2^-126, compared unsigned with the width of the
// range, as a signed comparison after adding 2^63 to both sides.
INLINE_VECTOR_CODE __m256i inNormalFloatRange(__m256d q) {
  constexpr unsigned long long low = 897ULL << 53, high = 1150ULL << 53;  // 2^-126, 2^127, shifted
  constexpr unsigned long long bias = 1ULL << 63;
  const __m256i shifted = _mm256_slli_epi64(_mm256_castpd_si256(q), 1);
  const __m256i offset = _mm256_add_epi64(shifted, _mm256_set1_epi64x(static_cast<long long>(bias - low)));
  return _mm256_cmpgt_epi64(_mm256_set1_epi64x(static_cast<long long>((high - low) ^ bias)), offset);
}
