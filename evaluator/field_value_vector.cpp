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
