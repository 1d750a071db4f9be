#pragma once

#include "evaluator/compiled_function.h"

// The compiled form evaluated for kBatch points with 256-bit vector
// arithmetic (AVX2 and FMA), four points to a register. Each step is done in
// double precision for all lanes, with a check that shows when its rounding
// to float, or the field's rounding to double, could differ from the long
// double arithmetic the textual path uses; only the lanes the check flags
// (about one in a thousand) are redone one by one with the scalar code.
//
// The build chooses the implementation: compiled_batch_vector.cpp and
// field_value_vector.cpp on x86-64 with GCC or Clang, compiled_batch_plain.cpp
// elsewhere or with the CMake option NEWTON_VECTOR_BATCH off.

// True when the processor has the instructions this needs (always false
// where the vector form is not built).
bool vectorBatchAvailable();

// As evaluateCompiledBatch, for a compiled (not textual) function. Only
// where vectorBatchAvailable().
void evaluateCompiledBatchVector(const CompiledFunction& f, const float* xs, float* values,
                                 unsigned char* failed);
