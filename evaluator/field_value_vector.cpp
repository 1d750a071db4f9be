#include "evaluator/field_value_vector.h"

#include "evaluator/compiled_batch_vector.h"

VECTOR_CODE void fieldReadingsVector(const float* v, double* readings, float* finalReadings) {
  const __m256d a = _mm256_cvtps_pd(_mm_loadu_ps(v));
  __m256d fieldReadings;
  vector_field::fieldReadingsOf<1>(&a, &fieldReadings);
  _mm256_storeu_pd(readings, fieldReadings);
  __m256d finals;
  vector_field::finalReadingsOf<1>(&a, &finals);
  _mm_storeu_ps(finalReadings, _mm256_cvtpd_ps(finals));
}

VECTOR_CODE void fieldReadingsVectorBatch(const float* v, double* readings, float* finalReadings) {
  constexpr int n = kBatch / kLanes;
  __m256d a[n], fieldReadings[n], finals[n];
  for (int r = 0; r < n; ++r) a[r] = _mm256_cvtps_pd(_mm_loadu_ps(v + r * kLanes));
  vector_field::fieldReadingsOf<n>(a, fieldReadings);
  vector_field::finalReadingsOf<n>(a, finals);
  for (int r = 0; r < n; ++r) {
    _mm256_storeu_pd(readings + r * kLanes, fieldReadings[r]);
    _mm_storeu_ps(finalReadings + r * kLanes, _mm256_cvtpd_ps(finals[r]));
  }
}
