#pragma once

#include <cstdio>

#include "console/console.h"
#include "dialogue/command_line.h"
#include "dialogue/parts_list.h"
#include "dialogue/second_opinion.h"
#include "dialogue/state.h"

// One integration run without the dialogue (newton -f TEXT -a A -b B -n N
// [-t T] [-g FILE]): the function and the values come from the command line,
// each checked as the dialogue checks the same answer, and the report is
// written as the report screen shows it, without clearing and without key
// waits.
// Given a list of numbers of parts (-n 10,100,1000), the run is one for each
// and the report a table of them (parts_run.h). With -c, --confronto, a
// second opinion (second_opinion.h) stands beside the run's own results.

// The answers of the run, checked.
struct OneShotValues {
  DialogueState s;       // the function entered, a, b, the step h and intT
  long double parts = 0;  // the number of parts, unrounded, as the step used it
  bool theoreticalValueKnown = false;
  PartsList partsList;    // every number of parts given; parts is the first
  bool comparison = false;
  // For one number of parts with the comparison: the second opinion, once
  // runOnce has formed it (for a caption, say).
  SecondOpinion second;
};

constexpr int kOneShotProblemSize = 400;

// Enters line.function and checks line.lowerBound, upperBound, parts and
// theoretical (when given) in that order, setting s.h as the dialogue does;
// s.picture is line.picture.
// Gives kExitDone, or kExitRefused with problem holding one line (UTF-8, no
// line end, without the program's name) about the first refusal: the
// function text's fault, or the option, its value and the dialogue's reason.
int readOneShotValues(const CommandLine& line, OneShotValues& run,
                      char (&problem)[kOneShotProblemSize]);

// Runs checked values. Gives kExitDone after writing the report on out: the
// heading, the message of every point that fails, the results, with the
// comparison its lines, with s.picture the line that tells whether the
// picture was written (a picture that could not be is no fault of the run),
// and a line end. For a step that never reaches b it tells err and gives
// kExitStepStuck; on out it writes nothing, or with the comparison the
// heading, the step's message and the comparison. Sets the
// run's s.som, s.prim, s.ulti and s.y. For more than one number of parts,
// the table of parts_run.h and its status; the picture is then the last
// row's, and its line follows the table.
int runOnce(OneShotValues& run, Console& out, std::FILE* err);

// readOneShotValues and runOnce: a refusal is told on err after "newton: ".
// Gives the program's exit status.
int oneShotRun(const CommandLine& line, Console& out, std::FILE* err);
