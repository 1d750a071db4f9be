#pragma once

#include <cstdio>
#include <string>

#include "console/console.h"
#include "dialogue/command_line.h"
#include "dialogue/parts_list.h"
#include "dialogue/state.h"

// One integration run without the dialogue (newton -f TEXT -a A -b B -n N
// [-t T] [-g FILE]): the function and the values come from the command line,
// each checked as the dialogue checks the same answer, and the report is
// written as the report screen shows it, without clearing and without key
// waits.
// Given a list of numbers of parts (-n 10,100,1000), the run is one for each
// and the report a table of them (parts_run.h). With -c, --confronto, the
// same sums in plain float arithmetic (integration/classic_run.h) stand
// beside the run's own results.

// The answers of the run, checked.
struct OneShotValues {
  DialogueState s;       // the function entered, a, b and intT
  bool theoreticalValueKnown = false;
  PartsList partsList;    // every number of parts given
  bool comparison = false;
  OutputFormat format = OutputFormat::kText;
};

// Enters line.function and checks line.lowerBound, upperBound, parts and
// theoretical (when given) in that order; s.picture is line.picture.
// Gives kExitDone, or kExitRefused with problem holding one line (UTF-8, no
// line end, without the program's name) about the first refusal: the
// function text's fault, or the option, its value (as messages show values,
// base/shown_value.h) and the dialogue's reason. The blanks around a value
// are skipped, as the dialogue skips them between words.
int readOneShotValues(const CommandLine& line, OneShotValues& run, std::string& problem);

// Runs checked values on s.pool and writes the report on out: the heading,
// the message of every point that fails, the results, with the comparison
// its lines, with s.picture the line that tells whether the picture was
// written (a picture that could not be is no fault of the run), and a line
// end. For more than one number of parts, the table of parts_run.h; the
// picture is then the last row's, and its line follows the table. In CSV or
// JSON, out gets the rows alone and messages the picture's line.
void runOnce(const OneShotValues& run, Console& out, Console& messages);

// readOneShotValues and runOnce on pool: a refusal is told on err after
// "newton: ". Gives the program's exit status.
int oneShotRun(const CommandLine& line, WorkerPool& pool, Console& out, std::FILE* err);
