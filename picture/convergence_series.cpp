#include "picture/convergence_series.h"

#include <algorithm>
#include <cmath>
#include <optional>

bool showsErrors(const ConvergenceTable& table) { return table.hasTheoretical && table.intT != 0; }

double absolutePercentageError(float theoretical, float value) {
  const double t = theoretical;
  return std::fabs(100 * (t - value) / t);
}

namespace {

// A row's figure for one line, as the report printed it.
struct Figure {
  bool stalled = false;
  float result = 0;
  bool errorDefined = false;  // Medio's error, from the report
  float error = 0;
};

Figure figureOf(const ConvergenceRow& row, ConvergenceRule rule, bool inFloat) {
  Figure f;
  if (inFloat) {
    f.stalled = row.floatStalled;
    const float results[kRules] = {row.floatEccesso, row.floatDifetto, row.floatMedio};
    f.result = results[rule];
    f.errorDefined = row.floatErrorDefined;
    f.error = row.floatError;
  } else {
    const float results[kRules] = {row.eccesso, row.difetto, row.medio};
    f.result = results[rule];
    f.errorDefined = row.errorDefined;
    f.error = row.error;
  }
  return f;
}

// The value a row has on the line, or why it has none.
std::optional<LeftOutReason> leftOutReason(const Figure& f, const ConvergenceTable& table, ConvergenceRule rule,
                                           bool errors, double& value) {
  if (f.stalled) return kWalkStalled;
  if (!errors) {
    value = f.result;
  } else if (rule == kRuleMean) {
    value = f.errorDefined ? std::fabs(static_cast<double>(f.error)) : NAN;
  } else {
    value = absolutePercentageError(table.intT, f.result);
  }
  if (!std::isfinite(value)) return kNotFinite;
  if (errors && value == 0) return kZeroError;
  return std::nullopt;
}

void makeSeries(const ConvergenceTable& table, const int* order, ConvergenceRule rule, bool inFloat, bool errors,
                ConvergenceSeries& s) {
  s.rule = rule;
  s.inFloat = inFloat;
  s.count = s.leftOutCount = 0;
  for (int k = 0; k < table.count; ++k) {
    const ConvergenceRow& row = table.row[order[k]];
    double value = 0;
    const std::optional<LeftOutReason> reason = leftOutReason(figureOf(row, rule, inFloat), table, rule, errors, value);
    if (reason)
      s.leftOut[s.leftOutCount++] = {row.parts, *reason};
    else
      s.point[s.count++] = {row.parts, value};
  }
}

}  // namespace

void makeConvergenceLines(const ConvergenceTable& table, ConvergenceLines& lines) {
  // The rows by ascending number of parts, rows of the same number in the
  // order given: a line joins them from left to right.
  int order[kMaxConvergenceRows];
  for (int k = 0; k < table.count; ++k) order[k] = k;
  std::stable_sort(order, order + table.count,
                   [&](int one, int other) { return table.row[one].parts < table.row[other].parts; });
  lines.errors = showsErrors(table);
  lines.count = table.comparison ? kMaxSeries : kRules;
  for (int k = 0; k < lines.count; ++k)
    makeSeries(table, order, static_cast<ConvergenceRule>(k % kRules), k >= kRules, lines.errors, lines.series[k]);
}
