#include <immintrin.h>

#include "picture/value_range.h"

// The values are read eight at a time into four rows of lanes, each lane
// with a least and a greatest of its own, by the packed min and max
// instructions, which compare as widen does (the compiler makes none of
// the plain loop, whose comparisons it may not reorder). Lanes that do not
// depend on each other keep the instructions busy, where one running least
// and greatest would wait on every comparison in turn.

#define VECTOR_CODE __attribute__((target("avx2")))

namespace {

constexpr int kLanes = 8, kRows = 4, kWidth = kLanes * kRows;

VECTOR_CODE void widenByLanes(ValueRange& range, __m256 lanes) {
  float each[kLanes];
  _mm256_storeu_ps(each, lanes);
  for (float v : each) widen(range, v);
}

// count >= kWidth; the values past the last whole row are left to the
// caller, whose index of the first of them this gives.
VECTOR_CODE int rangeOfRows(const float* values, int count, ValueRange& range) {
  __m256 low[kRows], high[kRows];
  for (int j = 0; j < kRows; ++j) low[j] = high[j] = _mm256_loadu_ps(values + kLanes * j);
  int k = kWidth;
  for (; k + kWidth <= count; k += kWidth) {
    for (int j = 0; j < kRows; ++j) {
      const __m256 v = _mm256_loadu_ps(values + k + kLanes * j);
      low[j] = _mm256_min_ps(v, low[j]);
      high[j] = _mm256_max_ps(v, high[j]);
    }
  }
  for (int j = 0; j < kRows; ++j) {
    widenByLanes(range, low[j]);
    widenByLanes(range, high[j]);
  }
  return k;
}

}  // namespace

ValueRange rangeOf(const float* values, int count) {
  if (count < kWidth || !__builtin_cpu_supports("avx2")) return rangeOfEach(values, count);
  ValueRange range;
  const int rest = rangeOfRows(values, count, range);
  return joined(range, rangeOfEach(values + rest, count - rest));
}
