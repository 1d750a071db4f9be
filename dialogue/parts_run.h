#pragma once

#include "console/console.h"
#include "dialogue/parts_list.h"
#include "dialogue/state.h"
#include "integration/classic_run.h"
#include "integration/exact_results.h"
#include "integration/point_run.h"

// One function on one interval for every number of parts of a list, as one
// table under the heading of the report (see parts_table.h). Each row is a
// run of its own, by the very code of a single run with that number of
// parts, so its values are that run's. A point that fails is counted in its
// row instead of being told.

// Runs the rows of list for the function, a, b and (when
// theoreticalValueKnown) intT in s, with each row's float arithmetic when
// comparison is set, and writes the report on out. lastRow, when given,
// sees the points of the last row; lastResults and lastClassic, when given,
// receive that row's results and (with comparison) its float arithmetic.
void runPartsTable(Console& out, const DialogueState& s, const PartsList& list, bool theoreticalValueKnown,
                   bool comparison, BlockObserver* lastRow = nullptr, RunResults* lastResults = nullptr,
                   ClassicResults* lastClassic = nullptr);
