#pragma once

#include "evaluator/compiled_function.h"

// The readings of value fields several floats at a time, with the vector
// instructions of the batch (field_value_vector.h); where the vector form is
// not built, compiled_batch_plain.cpp gives the scalar readings.

// The value fields of four floats at once, as the vector batch reads them
// (field_value_vector.h): readings[k] is fieldReadingDouble(v[k]),
// finalReadings[k] fieldReadingFloat(v[k]) and replacingReadings[k]
// static_cast<float>(fieldReadingDouble(v[k])), the float of a field that
// replaces the running value. Only where vectorBatchAvailable().
struct FieldReadings {
  double* readings;
  float* finalReadings;
  float* replacingReadings;
};
void fieldReadingsVector(const float* v, const FieldReadings& out);

// The same for the kBatch floats of a batch at once, the registers side by
// side as the batch reads its fields (the lanes of several registers that
// share a binade take another path than one register).
void fieldReadingsVectorBatch(const float* v, const FieldReadings& out);
