#include "integration/exact_vector.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>

// Only the functions marked so use the vector instructions; the rest of the
// program runs on any x86-64.
#define VECTOR_CODE __attribute__((target("avx2")))

bool exactVectorAvailable() { return __builtin_cpu_supports("avx2"); }

namespace {

// One step of four abscissae, as abscissae.cpp computes each (the same
// double operations in the same order, so the same bits): the floats of the
// lower ends stored, and a bit set for each lane whose two ends round apart.
struct EstimateLanes {
  __m256d start, spacing, bound;

  VECTOR_CODE int step(__m256d k, float* out) const {
    const __m256d y = _mm256_add_pd(start, _mm256_mul_pd(k, spacing));
    const __m128 low = _mm256_cvtpd_ps(_mm256_sub_pd(y, bound));
    const __m128 high = _mm256_cvtpd_ps(_mm256_add_pd(y, bound));
    _mm_storeu_ps(out, low);
    const __m128i same = _mm_cmpeq_epi32(_mm_castps_si128(low), _mm_castps_si128(high));
    return _mm_movemask_ps(_mm_castsi128_ps(same)) ^ 0xF;
  }
};

}  // namespace

VECTOR_CODE void estimateAbscissaeVector(double start, double spacing, long long first, int count, double bound,
                                         float* out, std::uint64_t* unsure) {
  const EstimateLanes lanes{_mm256_set1_pd(start), _mm256_set1_pd(spacing),
                            _mm256_set1_pd(bound)};
  // k in double is exact (below 2^31), and so is every k + 8.
  const __m256d eight = _mm256_set1_pd(8.0);
  __m256d k =
      _mm256_add_pd(_mm256_set1_pd(static_cast<double>(first)), _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
  __m256d kNext = _mm256_add_pd(k, _mm256_set1_pd(4.0));
  int j = 0;
  for (int word = 0; word * 64 < count; ++word) {
    std::uint64_t bits = 0;
    const int wordEnd = std::min(count, j + 64);
    for (; j + 8 <= wordEnd; j += 8) {
      const int lowLanes = lanes.step(k, out + j);
      const int highLanes = lanes.step(kNext, out + j + 4);
      bits |= static_cast<std::uint64_t>(lowLanes | highLanes << 4) << (j % 64);
      k = _mm256_add_pd(k, eight);
      kNext = _mm256_add_pd(kNext, eight);
    }
    // The last few points of a block that is not a multiple of 8, one by one.
    for (; j < wordEnd; ++j) {
      const double y = start + static_cast<double>(first + j) * spacing;
      const float low = static_cast<float>(y - bound), high = static_cast<float>(y + bound);
      out[j] = low;
      if (std::bit_cast<std::uint32_t>(low) != std::bit_cast<std::uint32_t>(high)) {
        bits |= std::uint64_t{1} << (j % 64);
      }
    }
    unsure[word] = bits;
  }
}

namespace {

// The horizontal maximum and minimum of eight unsigned 32-bit lanes.
VECTOR_CODE unsigned maxLane(__m256i v) {
  __m128i m = _mm_max_epu32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  m = _mm_max_epu32(m, _mm_shuffle_epi32(m, 0x4E));
  m = _mm_max_epu32(m, _mm_shuffle_epi32(m, 0xB1));
  return static_cast<unsigned>(_mm_cvtsi128_si32(m));
}

VECTOR_CODE unsigned minLane(__m256i v) {
  __m128i m = _mm_min_epu32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  m = _mm_min_epu32(m, _mm_shuffle_epi32(m, 0x4E));
  m = _mm_min_epu32(m, _mm_shuffle_epi32(m, 0xB1));
  return static_cast<unsigned>(_mm_cvtsi128_si32(m));
}

VECTOR_CODE double sumLanes(__m256d v) {
  const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
  return _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
}

}  // namespace

// As sumBlockScalar in exact_sum.cpp: the largest of the magnitudes' bits
// gives the top exponent, the smallest of the bits less 1 the lowest one
// (a zero becomes the largest unsigned value and drops out; a subnormal
// gives 0 and a power of two its exponent less 1, which only makes the span
// look wider), and the double sum of the block is exact when the span is at
// most exactSpan(count).
VECTOR_CODE bool sumBlockVector(const float* values, int count, long long& units, int& bin) {
  const __m256i magnitudeMask = _mm256_set1_epi32(0x7FFFFFFF);
  const __m256i one = _mm256_set1_epi32(1);
  __m256i largest = _mm256_setzero_si256();
  __m256i smallestLess1 = _mm256_set1_epi32(-1);
  // Eight chains of additions, so that their latencies overlap.
  __m256d sums[8];
  for (__m256d& s : sums) s = _mm256_setzero_pd();
  for (int j = 0; j < count; j += 32) {
    for (int quarter = 0; quarter < 4; ++quarter) {
      const float* eight = values + j + 8 * quarter;
      const __m256i magnitudes = _mm256_and_si256(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(eight)), magnitudeMask);
      largest = _mm256_max_epu32(largest, magnitudes);
      smallestLess1 = _mm256_min_epu32(smallestLess1, _mm256_sub_epi32(magnitudes, one));
      sums[2 * quarter] = _mm256_add_pd(sums[2 * quarter], _mm256_cvtps_pd(_mm_loadu_ps(eight)));
      sums[2 * quarter + 1] =
          _mm256_add_pd(sums[2 * quarter + 1], _mm256_cvtps_pd(_mm_loadu_ps(eight + 4)));
    }
  }
  const int top = static_cast<int>(maxLane(largest) >> 23);
  int lowest = static_cast<int>(minLane(smallestLess1) >> 23);
  if (lowest < 1) lowest = 1;
  if (top - lowest > exactSpan(count)) return false;
  const __m256d total = _mm256_add_pd(
      _mm256_add_pd(_mm256_add_pd(sums[0], sums[1]), _mm256_add_pd(sums[2], sums[3])),
      _mm256_add_pd(_mm256_add_pd(sums[4], sums[5]), _mm256_add_pd(sums[6], sums[7])));
  const double sum = sumLanes(total);
  if (sum == 0) {
    units = 0;
    bin = 1;
    return true;
  }
  // sum / 2^(lowest - 150): an integer below 2^53, so the scaling and the
  // conversion are exact.
  const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(1023 + 150 - lowest) << 52);
  units = static_cast<long long>(sum * scale);
  bin = lowest;
  return true;
}
