#pragma once

#include <cstdio>
#include <vector>

#include "console/console.h"
#include "dialogue/command_line.h"
#include "dialogue/parts_list.h"
#include "dialogue/state.h"
#include "integration/classic_run.h"
#include "report/parts_table.h"

// One function on one interval for every number of parts of a list. Each row
// is a run of its own, by the very code of a single run with that number of
// parts, so its values are that run's. A point that fails is counted in its
// row instead of being told.

// The rows of list for the function, a, b and (when theoreticalValueKnown)
// intT in s, on s.pool, with each row's float arithmetic when comparison is
// set; the progress line of a long row on console. With s.picture the
// picture is the last row's: written once the rows are, and told on
// pictureConsole after the line ends in before.
struct PartsRows {
  std::vector<PartsRow> rows;
  std::vector<ClassicResults> classics;  // the rows' float arithmetic
};

// Runs the rows and writes them on out as one table under the heading of the
// report (report/parts_table.h), every line ending with a line feed; with
// s.picture, the line that tells whether the picture was written follows.
void runPartsTable(Console& out, const DialogueState& s, const PartsList& list, bool theoreticalValueKnown,
                   bool comparison);

// Runs the rows and writes them on out in format (CSV or JSON); the picture's
// line goes to messages, with the program's other messages.
void runMachineReport(Console& out, Console& messages, const DialogueState& s, const PartsList& list,
                      bool theoreticalValueKnown, bool comparison, OutputFormat format);
