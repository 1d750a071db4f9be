#pragma once

#include "console/console.h"
#include "editor/function_entry.h"
#include "integration/exact_results.h"
#include "integration/point_run.h"
#include "integration/worker_pool.h"

// One integration run with its report, as the dialogue's option 2 and the
// run without the dialogue both make it.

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

// What one run is asked for.
struct SingleRun {
  const FunctionEntry* entry = nullptr;
  float a = 0, b = 0;
  long long parts = 1;
  const char* partsWord = "";  // the number of parts as typed, for the picture
  bool theoreticalValueKnown = false;
  float intT = 0;
  bool comparison = false;          // the same sums in float arithmetic beside them
  const char* picture = nullptr;    // the file of the run's picture, or none
  // Each failed point told with its message and key wait, as the dialogue
  // does; else their number once after the results.
  bool tellEachFailedPoint = true;
};

// The report of the run on console, as the report screen shows it (without
// clearing it first): the heading, the message and key wait of each point
// that fails (or their number after the results), the results, with comparison the float arithmetic's lines,
// and with a picture the line that tells whether it was written. No line
// feed after the last line.
void reportSingleRun(Console& console, const SingleRun& run, WorkerPool& pool);
