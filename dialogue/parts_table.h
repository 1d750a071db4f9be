#pragma once

#include "console/console.h"
#include "dialogue/rectangle_sums.h"
#include "dialogue/second_opinion.h"

// The report of one function on one interval for several numbers of parts:
// a table with one row per number of parts, in the order given, and aligned
// columns with Italian headings. Each row shows the number of parts as
// given, the step, the sum per Eccesso, the sum per Difetto, the mean and,
// with a theoretical value, the percentage error, every number in the
// console's float format. With the comparison, each row has a second line
// for the second opinion, and both lines show their count of abscissae.

struct PartsRow {
  const char* parts = "";     // the number of parts as given
  float passo = 0;            // the step of the row
  bool stuck = false;         // the walk never passes b: no sums
  long long abscissae = 0;    // how many the walk took
  long long failedPoints = 0; // points where f failed, each counted 0
  RectangleSums sums{};
  const SecondOpinion* second = nullptr;  // the comparison, when asked for
};

struct PartsTableOptions {
  bool theoreticalValueKnown = false;
  float intT = 0;
  bool comparison = false;  // every row has its second opinion
};

// What the comparison lines are, written under a table that has them.
constexpr const char* kComparisonLegend =
    "confronto: le stesse f e passo, ma le ascisse prese esatte (a + k*passo per k da 0 a n)\n"
    "e i valori sommati con la somma compensata in precisione estesa";

// Writes the table of rows[0..count-1] (count at most kMostTableRows),
// every line ending with a line feed. Gives the number of rows whose step
// cannot advance.
constexpr int kMostTableRows = 64;
int writePartsTable(Console& console, const PartsRow* rows, int count,
                    const PartsTableOptions& options);
