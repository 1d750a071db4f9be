#pragma once

#include <string>

#include "picture/convergence_series.h"

// Where things fall in the picture of a table: the plot area, the number of
// parts along a logarithmic axis, and the results along a linear one or
// their errors along a logarithmic one; and the ticks of a logarithmic
// axis.

struct ConvergenceFrame {
  double left = 0, top = 0, right = 0, bottom = 0;  // the plot area, in pixels
  double xLow = 0, xHigh = 0;                       // decimal logarithms of the number of parts at left and right
  bool yLogarithmic = false;
  double yLow = 0, yHigh = 0;  // values at bottom and top, or their decimal logarithms
};

// The frame of the plot area from left, top to right, bottom: every row's
// number of parts, and every point of the lines, inside it with a margin;
// an axis of less than a power of ten widened to one around its middle; a
// linear one of a single value widened around it.
void frameConvergence(const ConvergenceTable& table, const ConvergenceLines& lines, double left, double top,
                      double right, double bottom, ConvergenceFrame& frame);

double convergenceX(const ConvergenceFrame& frame, double parts);
double convergenceY(const ConvergenceFrame& frame, double value);

// The ticks of a logarithmic axis: one at each power of ten in its range,
// labelled (every second, fifth, ... one where there are more than
// kMostLogLabels), and where the range spans at most kMinorTickDecades
// powers, small ones at 2 to 9 times each, unlabelled.
constexpr int kMostLogLabels = 12;
constexpr int kMinorTickDecades = 6;
constexpr int kMaxLogTicks = 128;

struct LogTicks {
  int count = 0;
  double logarithm[kMaxLogTicks];  // of the tick's value
  bool major[kMaxLogTicks];
  int exponent[kMaxLogTicks];  // a labelled major tick's power of ten
  bool labelled[kMaxLogTicks];
};

void makeLogTicks(double lowLog, double highLog, LogTicks& ticks);

// 10 to the power exponent as a label: "1", "10", then "10²", "10⁻³", ...
// with superscript digits, in UTF-8.
std::string powerOfTenText(int exponent);
