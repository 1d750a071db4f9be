#pragma once

#include "console/console.h"
#include "integration/classic_run.h"
#include "integration/exact_results.h"

// The report of one function on one interval for several numbers of parts:
// a table with one row per number of parts, in the order given, and aligned
// columns with Italian headings. Each row shows the number of parts as
// given, the step, the sum per Eccesso, the sum per Difetto, the mean and,
// with a theoretical value, the percentage error, every number in the
// console's float format. With the comparison, each row has a second line
// for the same sums in plain float arithmetic, and both lines show their
// count of abscissae.

struct PartsRow {
  const char* parts = "";     // the number of parts as given
  long long abscissae = 0;    // n + 1
  long long failedPoints = 0; // points where f failed, each counted 0
  RunResults results;
  const ClassicResults* classic = nullptr;  // the comparison, when asked for
};

struct PartsTableOptions {
  bool theoreticalValueKnown = false;
  float intT = 0;
  bool comparison = false;  // every row has its float arithmetic
};

// What the two lines of a row are, written under a table that has both.
constexpr const char* kComparisonLegend =
    "esatto: le ascisse a + k*(b - a)/n e le somme esatte, ogni numero arrotondato una volta\n"
    "float:  le stesse somme in aritmetica float: le ascisse x <- x + passo in float finch\x82\n"
    "        x non supera b, i valori sommati in un float nel loro ordine";

// Writes the table of rows[0..count-1] (count at most kMostTableRows),
// every line ending with a line feed.
constexpr int kMostTableRows = 64;
void writePartsTable(Console& console, const PartsRow* rows, int count, const PartsTableOptions& options);
