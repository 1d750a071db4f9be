#pragma once

#include <functional>

#include "evaluator/compiled_function.h"

// The points of an integration run do not depend on each other, so their
// values are computed on all the machine's cores; the run then sums them,
// and tells of failed points, in their order.

// Called now and then on the calling thread with the number of points of
// the current call evaluated so far.
using PointsDone = std::function<void(int done)>;

// values[k] = f(abscissae[k]) for k < count, and failed[k] = 1 where the
// evaluation failed (values[k] is then 0), else 0. Nothing is printed.
// A block of a few thousand points stays on the calling thread.
void evaluatePoints(const CompiledFunction& f, const float* abscissae, int count, float* values,
                    unsigned char* failed, const PointsDone& pointsDone = {});

// How many threads evaluatePoints uses for count points.
int threadsForPoints(int count);
