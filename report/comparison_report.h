#pragma once

#include "console/console.h"
#include "integration/classic_run.h"

// The same sums in plain float arithmetic, written after the results of a
// single run's report: how many abscissae the float walk took against the
// n + 1 exact ones, and its sums, mean and (when theoreticalValueKnown)
// error, in the report's texts and float format, so that a learner sees
// what float arithmetic does to the very same sums. Every line starts with
// its empty line; no line end after the last.
void writeComparison(Console& out, const ClassicResults& classic, long long exactAbscissae,
                     bool theoreticalValueKnown);
