#pragma once

#include "console/console.h"
#include "dialogue/second_opinion.h"

// The second opinion written after the results of a single run's report,
// each line labelled as the comparison's: the abscissae it took against the
// run's own walk, and its sums, mean and (when theoreticalValueKnown) error
// against intT, in the report's texts and float format. Every line starts
// with its empty line; no line end after the last.
void writeComparison(Console& out, const SecondOpinion& second, bool theoreticalValueKnown,
                     float intT);
