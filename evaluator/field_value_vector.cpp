/*
 * Array entry points to the vector field readings: each widens its floats to doubles, which is
 * exact, makes the three kinds of reading independently from the same registers, and stores them
 * unaligned.
 */
#include "evaluator/field_value_vector.h"

#include "evaluator/field_readings.h"

VECTOR_CODE void fieldReadingsVector(const float* v, const FieldReadings& out) {
  const __m256d a = _mm256_cvtps_pd(_mm_loadu_ps(v));
  __m256d fieldReadings;
  vector_field::fieldReadingsOf<1>(&a, &fieldReadings);
  _mm256_storeu_pd(out.readings, fieldReadings);
  __m256d finals;
  vector_field::finalReadingsOf<1>(&a, &finals);
  // Narrowing rounds nothing here: finalReadingsOf already leaves float values in its doubles.
  _mm_storeu_ps(out.finalReadings, _mm256_cvtpd_ps(finals));
  __m256d replacing;
  vector_field::replacingReadingsOf<1>(&a, &replacing);
  _mm_storeu_ps(out.replacingReadings, _mm256_cvtpd_ps(replacing));
}

VECTOR_CODE void fieldReadingsVectorBatch(const float* v, const FieldReadings& out) {
  // kBatch must be a multiple of kLanes, or the last floats would go unread; above kSideBySide
  // registers, readingsOf also requires n to be a multiple of it.
  constexpr int n = kBatch / kLanes;
  __m256d a[n], fieldReadings[n], finals[n], replacing[n];
  for (int r = 0; r < n; ++r) a[r] = _mm256_cvtps_pd(_mm_loadu_ps(v + r * kLanes));
  vector_field::fieldReadingsOf<n>(a, fieldReadings);
  vector_field::finalReadingsOf<n>(a, finals);
  vector_field::replacingReadingsOf<n>(a, replacing);
  for (int r = 0; r < n; ++r) {
    _mm256_storeu_pd(out.readings + r * kLanes, fieldReadings[r]);
    _mm_storeu_ps(out.finalReadings + r * kLanes, _mm256_cvtpd_ps(finals[r]));
    _mm_storeu_ps(out.replacingReadings + r * kLanes, _mm256_cvtpd_ps(replacing[r]));
  }
}
