#pragma once

#include "console/console.h"
#include "dialogue/parts_list.h"
#include "dialogue/state.h"

// One function on one interval for every number of parts of a list, as one
// table under the heading of the report (report/parts_table.h). Each row is
// a run of its own, by the very code of a single run with that number of
// parts, so its values are that run's. A point that fails is counted in its
// row instead of being told.

// Runs the rows of list for the function, a, b and (when
// theoreticalValueKnown) intT in s, on s.pool, with each row's float
// arithmetic when comparison is set, and writes the report on out, every
// line ending with a line feed. With s.picture, the picture is the last
// row's, and the line that tells whether it was written follows the table.
void runPartsTable(Console& out, const DialogueState& s, const PartsList& list, bool theoreticalValueKnown,
                   bool comparison);
