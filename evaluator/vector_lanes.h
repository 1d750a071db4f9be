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

// The lanes set in usable and not in doubtful: where the vector result is
// certain.
INLINE_VECTOR_CODE __m256i certainLanes(__m256i usable, __m256i doubtful) {
  return _mm256_andnot_si256(doubtful, usable);
}

// Lanes of q next to a midpoint between two floats: its rounding to float
// could differ from that of a value rounded to 64 bits first.
INLINE_VECTOR_CODE __m256i nearFloatMidpoint(__m256d q) {
  const __m256i low = _mm256_sub_epi64(
      _mm256_and_si256(_mm256_castpd_si256(q), _mm256_set1_epi64x(0x1FFFFFFF)),
      _mm256_set1_epi64x(0x0FFFFFFF));
  return _mm256_and_si256(_mm256_cmpgt_epi64(low, _mm256_set1_epi64x(-1)),
                          _mm256_cmpgt_epi64(_mm256_set1_epi64x(3), low));
}
