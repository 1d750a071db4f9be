/*
 * Turns a table and its lines into a coordinate mapping for a plot, and chooses the ticks and
 * labels of a logarithmic axis. frameConvergence collects the range of each axis, widens one that
 * is too narrow, adds a margin and stores the limits. convergenceX and convergenceY then map
 * values to pixels through those limits, so the frame must be filled first. On a logarithmic axis
 * the limits are decimal logarithms, while callers pass plain values.
 */
#include "picture/convergence_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The margin inside the plot area on each side, as a share of the span, so
// that the marks at the ends stand clear of the frame.
constexpr double kXMargin = 0.04, kYMargin = 0.07;

struct Range {
  bool any = false;
  double low = 0, high = 0;
  void take(double v) {
    low = any ? std::min(low, v) : v;
    high = any ? std::max(high, v) : v;
    any = true;
  }
};

// A logarithmic range of less than a power of ten becomes one around its
// middle.
void widenToADecade(Range& r) {
  if (r.high - r.low >= 1) return;
  const double middle = (r.low + r.high) / 2;
  r.low = middle - 0.5;
  r.high = middle + 0.5;
}

// A linear range of one value is widened around it.
void widenSingleValue(Range& r) {
  // Keeps the span above zero, since convergenceY divides by it: 2.5 alone becomes 2.375 to 2.625,
  // and 0 alone, where 5 % would add nothing, becomes -1 to 1.
  if (r.high > r.low) return;
  const double pad = r.low == 0 ? 1 : std::fabs(r.low) * 0.05;
  r.low -= pad;
  r.high += pad;
}

}  // namespace

void frameConvergence(const ConvergenceTable& table, const ConvergenceLines& lines, double left, double top,
                      double right, double bottom, ConvergenceFrame& frame) {
  frame.left = left;
  frame.top = top;
  frame.right = right;
  frame.bottom = bottom;
  frame.yLogarithmic = lines.errors;

  Range x;
  for (int k = 0; k < table.count; ++k) x.take(std::log10(static_cast<double>(table.row[k].parts)));
  if (!x.any) x.take(0);
  widenToADecade(x);
  const double xPad = (x.high - x.low) * kXMargin;
  frame.xLow = x.low - xPad;
  frame.xHigh = x.high + xPad;

  Range y;
  for (int s = 0; s < lines.count; ++s)
    for (int k = 0; k < lines.series[s].count; ++k) {
      const double v = lines.series[s].point[k].value;
      // The logarithm needs v above 0; makeConvergenceLines ensures it by leaving zero errors out
      // of the points.
      y.take(lines.errors ? std::log10(v) : v);
    }
  if (!y.any) y.take(0);
  if (lines.errors)
    widenToADecade(y);
  else
    widenSingleValue(y);
  const double yPad = (y.high - y.low) * kYMargin;
  frame.yLow = y.low - yPad;
  frame.yHigh = y.high + yPad;
}

double convergenceX(const ConvergenceFrame& f, double parts) {
  return f.left + (std::log10(parts) - f.xLow) / (f.xHigh - f.xLow) * (f.right - f.left);
}

double convergenceY(const ConvergenceFrame& f, double value) {
  const double v = f.yLogarithmic ? std::log10(value) : value;
  // Measured up from the bottom, as cairo's y grows downwards.
  return f.bottom - (v - f.yLow) / (f.yHigh - f.yLow) * (f.bottom - f.top);
}

void makeLogTicks(double lowLog, double highLog, LogTicks& ticks) {
  ticks.count = 0;
  const int first = static_cast<int>(std::ceil(lowLog)), last = static_cast<int>(std::floor(highLog));
  const int decades = last - first + 1;
  // Every labelStep-th power is labelled, a multiple of labelStep so that
  // 1 is among them.
  int labelStep = 1;
  // The smallest step that fits is taken: 27 powers exceed 12 and 24 but not 60, so every fifth is
  // labelled.
  for (int step : {1, 2, 5, 10, 20, 50})
    if (decades <= kMostLogLabels * step) {
      labelStep = step;
      break;
    }
  const bool minor = highLog - lowLog <= kMinorTickDecades;
  auto add = [&](double logarithm, bool major, int exponent) {
    if (ticks.count == kMaxLogTicks || logarithm < lowLog || logarithm > highLog) return;
    const int k = ticks.count++;
    ticks.logarithm[k] = logarithm;
    ticks.major[k] = major;
    ticks.exponent[k] = exponent;
    ticks.labelled[k] = major && std::abs(exponent) % labelStep == 0;
  };
  // Starts one power early for the small ticks below the first whole one: from 0.9, those at 8 and
  // 9 (0.903 and 0.954) are kept, and add drops 2 to 7.
  for (int e = first - 1; e <= last; ++e) {
    if (e >= first) add(e, true, e);
    if (minor)
      for (int m = 2; m <= 9; ++m) add(e + std::log10(m), false, e);
  }
}

std::string powerOfTenText(int exponent) {
  if (exponent == 0) return "1";
  if (exponent == 1) return "10";
  static const char* const kSuperscript[] = {"\u2070", "\u00B9", "\u00B2", "\u00B3", "\u2074",
                                             "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  std::string text = "10";
  if (exponent < 0) text += "\u207B";
  // The sign is already written, so only digits index the table.
  const std::string digits = std::to_string(std::abs(exponent));
  for (char d : digits) text += kSuperscript[d - '0'];
  return text;
}
