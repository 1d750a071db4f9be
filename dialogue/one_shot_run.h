#pragma once

#include <cstdio>

#include "console/console.h"
#include "dialogue/command_line.h"
#include "dialogue/state.h"

// One integration run without the dialogue (newton -f TEXT -a A -b B -n N
// [-t T]): the function and the values come from the command line, each
// checked as the dialogue checks the same answer, and the report is written
// as the report screen shows it, without clearing and without key waits.

// The answers of the run, checked.
struct OneShotValues {
  DialogueState s;       // the function entered, a, b, the step h and intT
  long double parts = 0;  // the number of parts, unrounded, as the step used it
  bool theoreticalValueKnown = false;
};

constexpr int kOneShotProblemSize = 400;

// Enters line.function and checks line.lowerBound, upperBound, parts and
// theoretical (when given) in that order, setting s.h as the dialogue does.
// Gives kExitDone, or kExitRefused with problem holding one line (UTF-8, no
// line end, without the program's name) about the first refusal: the
// function text's fault, or the option, its value and the dialogue's reason.
int readOneShotValues(const CommandLine& line, OneShotValues& run,
                      char (&problem)[kOneShotProblemSize]);

// Runs checked values. Gives kExitDone after writing the report on out: the
// heading, the message of every point that fails, the results, and a line
// end. For a step that never reaches b it writes nothing on out, tells err
// and gives kExitStepStuck. Sets the run's s.som, s.prim, s.ulti and s.y.
int runOnce(OneShotValues& run, Console& out, std::FILE* err);

// readOneShotValues and runOnce: a refusal is told on err after "newton: ".
// Gives the program's exit status.
int oneShotRun(const CommandLine& line, Console& out, std::FILE* err);
