#pragma once

#include <string>

#include "console/console.h"
#include "editor/function_entry.h"
#include "integration/exact_results.h"

// The lines of a run's report, in the report screen's texts and number
// format (code page 437, as the console takes them). Each line starts with
// the empty line before it; none ends with a line feed.

// The report's first lines: the interval and f(x) as the program prints it.
void writeIntegralTitle(Console& console, const FunctionEntry& entry, float a, float b);

// The heading: the title and the step.
void writeReportHeading(Console& console, const FunctionEntry& entry, float a, float b, float step);

// What the user is told about a point where f failed: the message on a line
// of its own, and one key press.
void writeFailedPoint(Console& console);

// How many points failed, each counted 0: "3 punti con errore, contati 0",
// "1 punto con errore, contato 0". The table notes it beside a row, a run
// without the dialogue after its results.
std::string failedPointsNote(long long failedPoints);

// The line of failedPointsNote after the results, when any point failed.
void writeFailedPointsNote(Console& console, long long failedPoints);

// The result lines; with theoreticalValueKnown, the theoretical value intT
// and the error follow.
void writeReportResults(Console& console, const RunResults& results, bool theoreticalValueKnown, float intT);

// The line of the theoretical value.
void writeTheoreticalValue(Console& console, float intT);
