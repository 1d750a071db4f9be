#include "evaluator/compiled_batch_vector.h"
#include "evaluator/compiled_evaluation.h"
#include "evaluator/field_readings.h"

#include "evaluator/field_value.h"

// The build's choice where the vector batch is not built (another processor
// or compiler, or NEWTON_VECTOR_BATCH off): no processor has the vector
// form, and every batch takes evaluateCompiledBatchScalar. The other two
// functions are never called then; they give the scalar results so that
// the interface stays whole.

bool vectorBatchAvailable() { return false; }

void evaluateCompiledBatchVector(const CompiledFunction& f, const float* xs, float* values,
                                 unsigned char* failed) {
  evaluateCompiledBatchScalar(f, xs, values, failed);
}

void fieldReadingsVector(const float* v, const FieldReadings& out) {
  for (int k = 0; k < 4; ++k) {
    out.readings[k] = fieldReadingDouble(v[k]);
    out.finalReadings[k] = fieldReadingFloat(v[k]);
    out.replacingReadings[k] = static_cast<float>(out.readings[k]);
  }
}

void fieldReadingsVectorBatch(const float* v, const FieldReadings& out) {
  for (int k = 0; k < kBatch; ++k) {
    out.readings[k] = fieldReadingDouble(v[k]);
    out.finalReadings[k] = fieldReadingFloat(v[k]);
    out.replacingReadings[k] = static_cast<float>(out.readings[k]);
  }
}
