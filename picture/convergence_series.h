#pragma once

#include "picture/convergence_table.h"

// The lines of a table's picture: for each rule (per Eccesso, per Difetto,
// Medio) the rows' results or, with a theoretical value other than 0, their
// absolute percentage errors, in the order of the number of parts; with the
// comparison, the float arithmetic's three as well. A row that has no place
// on a line is left out of it, with the reason, which the caption tells.

enum ConvergenceRule { kRuleExcess, kRuleDefect, kRuleMean };
constexpr int kRules = 3;

// Why a row has no point on a line: an error of 0, which a logarithmic axis
// has no place for; a value that is no finite number; a float walk that
// stalled, which has no sums.
enum LeftOutReason { kZeroError, kNotFinite, kWalkStalled };
constexpr int kLeftOutReasons = 3;

struct SeriesPoint {
  long long parts;
  double value;  // the result, or its absolute percentage error
};

struct LeftOutRow {
  long long parts;
  LeftOutReason reason;
};

struct ConvergenceSeries {
  ConvergenceRule rule = kRuleExcess;
  bool inFloat = false;
  int count = 0;  // points, by ascending number of parts
  SeriesPoint point[kMaxConvergenceRows];
  int leftOutCount = 0;  // rows left out, by ascending number of parts
  LeftOutRow leftOut[kMaxConvergenceRows];
};

constexpr int kMaxSeries = 2 * kRules;

struct ConvergenceLines {
  bool errors = false;                   // the values are errors, on a logarithmic axis
  int count = 0;                         // kRules, or kMaxSeries with the comparison
  ConvergenceSeries series[kMaxSeries];  // the run's three, then the float arithmetic's
};

// Whether the picture shows the errors: a theoretical value was given and
// it is not 0 (against 0 the report has no error either).
bool showsErrors(const ConvergenceTable& table);

// |100 (T - value) / T|, in double, for T other than 0.
double absolutePercentageError(float theoretical, float value);

// The lines of table. Medio's error is the report's, from the exact mean;
// the errors of the other two are those of the results as printed.
void makeConvergenceLines(const ConvergenceTable& table, ConvergenceLines& lines);
