#pragma once

#include "evaluator/compiled_function.h"
#include "integration/worker_pool.h"

// The same sums as a plain float program computes them, for the comparison
// that shows a learner what float arithmetic does to them: the step
// (b - a) / n rounded to float, the abscissae walked x <- x + step in float
// from a for as long as x is not above b, the values of f summed in a float
// in their order, and then, at extended precision, Eccesso = (sum - first
// value) * step, Difetto = (sum - last value) * step, their mean, and the
// error 100 - mean * 100 / T. The walk's roundings pile up: it may miss b,
// take more or fewer points than n + 1, or stall where adding the step no
// longer moves the abscissa; the float sum stops growing once the values are
// small beside it.

struct ClassicResults {
  float step = 0;
  // The walk stalled: some abscissa not above b is not moved by the step
  // (a step of 0, or less than half the float spacing there), so the walk
  // never passes b and there are no sums.
  bool stalled = false;
  long long points = 0;  // the abscissae the walk evaluated
  long long failed = 0;  // points where f failed, each counted 0
  float eccesso = 0, difetto = 0, medio = 0;
  bool errorDefined = false;  // a theoretical value was given and it is not 0
  float error = 0;
};

// For f on [a, b] (a <= b) in n parts (n >= 1); theoretical is nullptr when
// none was given. The walk and the sum are one chain each on the calling
// thread; the pool's threads evaluate the walked points meanwhile.
ClassicResults classicRun(const CompiledFunction& f, float a, float b, long long n,
                          const float* theoretical, WorkerPool& pool);
