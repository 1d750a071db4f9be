#pragma once

#include <string>
#include <vector>

#include "editor/function_entry.h"
#include "integration/classic_run.h"
#include "integration/exact_results.h"

// The results of a run, or of a table of runs, for a program to read rather
// than a person: CSV (RFC 4180, a header line and one row for each number of
// parts) or one JSON object. Every number is the float the report prints,
// written as the shortest decimal that reads back as the same float, with a
// point whatever the locale. An absent value (no theoretical value, no error
// against 0) is an empty cell or null; a value that is no finite number is
// too, and the row's field non_rappresentabili names it.

struct MachineRow {
  long long parts = 0;
  long long failedPoints = 0;
  RunResults results;
  const ClassicResults* classic = nullptr;  // with the comparison
};

struct MachineReport {
  const FunctionEntry* entry = nullptr;
  float a = 0, b = 0;
  bool theoreticalValueKnown = false;
  float intT = 0;
  bool comparison = false;  // every row has its float arithmetic
  std::vector<MachineRow> rows;
};

std::string csvReport(const MachineReport& report);
std::string jsonReport(const MachineReport& report);

// The shortest decimal that reads back as value, in the C locale's form
// ("0.1", "1e-07", "-0"); value finite.
std::string shortestDecimal(float value);
