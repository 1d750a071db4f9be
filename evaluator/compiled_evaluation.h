#pragma once

#include "evaluator/compiled_function.h"

// The compiled form evaluated, one point or a batch of kBatch points at a
// time, with exactly the values and failures of point evaluation
// (point_eval.h).

// f(x) without printing anything: 0 with value set, or 1 when the
// evaluation fails (value then 0), exactly when point evaluation fails.
int evaluateCompiled(const CompiledFunction& f, float x, float& value);

// The same for kBatch points at once: failed[k] and values[k] as
// evaluateCompiled gives them for xs[k]. It uses the vector form of
// compiled_batch_vector.h where the processor has it, else
// evaluateCompiledBatchScalar.
void evaluateCompiledBatch(const CompiledFunction& f, const float* xs, float* values, unsigned char* failed);
void evaluateCompiledBatchScalar(const CompiledFunction& f, const float* xs, float* values,
                                 unsigned char* failed);
