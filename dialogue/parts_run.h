#pragma once

#include "console/console.h"
#include "dialogue/parts_list.h"
#include "dialogue/second_opinion.h"
#include "dialogue/state.h"

struct PicturePoints;

// One function on one interval for every number of parts of a list, as one
// table under the heading of the report (see parts_table.h). Each row is a
// run of its own: its step is computed, its abscissae walked and its points
// evaluated (in parallel) by the very code of a single run with that number
// of parts, so its values are that run's. A point that fails is counted in
// its row instead of being told.

// Runs the rows of list for the function, a, b and (when
// theoreticalValueKnown) intT in s, with the second opinion of each row when
// comparison is set, and writes the report on out. Gives kExitDone, or
// kExitStepStuck when the step of some row cannot advance (after the whole
// table). Leaves s.h and the sums of the last row in s. lastRow, when given,
// receives the points of the last row, as its sums take them, and
// lastRowSecond, when given with comparison, that row's second opinion.
int runPartsTable(Console& out, DialogueState& s, const PartsList& list,
                  bool theoreticalValueKnown, bool comparison, PicturePoints* lastRow = nullptr,
                  SecondOpinion* lastRowSecond = nullptr);
