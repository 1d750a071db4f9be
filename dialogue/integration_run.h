#pragma once

#include "console/console.h"
#include "dialogue/state.h"
#include "integration/exact_results.h"
#include "integration/point_run.h"

// Option 2 of the main menu: asks for [a, b], the number of parts and the
// theoretical value, prints the report and waits for a key.
void integrationRun(Console& console, DialogueState& s);

// The report of a run on the function of s, on [s.a, s.b] in parts parts
// (and against s.intT when theoreticalValueKnown), on a cleared screen: the
// heading, the message and key wait of each point that fails, and the
// results. With s.picture, the picture is written too, and one more line
// tells whether it could be; partsWord is the number of parts as typed, for
// its caption.
void integrationReport(Console& console, DialogueState& s, long long parts, const char* partsWord,
                       bool theoreticalValueKnown);

// The pieces of the report, for runs that are not the dialogue's. In order:

// The report's first lines: the interval and f(x) as the program prints it.
void writeIntegralTitle(Console& console, const FunctionEntry& entry, float a, float b);

// The heading: the title and the step, without clearing.
void writeReportHeading(Console& console, const FunctionEntry& entry, float a, float b, float step);

// What a run found: its results, and how many of its points failed (each
// counted 0).
struct RunOutcome {
  RunResults results;
  long long failedPoints = 0;
};

// f at every abscissa of the run, on the pool's threads, with the progress
// line of a long run on console; observer, when given, sees every block of
// points. theoretical is nullptr when no theoretical value was given.
// Prints nothing else.
RunOutcome evaluateRun(Console& console, const FunctionEntry& entry, float a, float b, long long parts,
                       const float* theoretical, WorkerPool& pool, BlockObserver* observer = nullptr);

// What the user is told about a failed point: the message and one key press.
void reportFailedPoint(Console& console);

// The result lines, each starting with its empty line; no line end after
// the last. With theoreticalValueKnown, the theoretical value intT and the
// error follow.
void writeReportResults(Console& console, const RunResults& results, bool theoreticalValueKnown, float intT);

// The line of the theoretical value, after its empty line.
void writeTheoreticalValue(Console& console, float intT);
