#include "picture/convergence_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<ConvergenceTable> tableOfParts(const std::vector<long long>& parts) {
  auto t = std::make_unique<ConvergenceTable>();
  t->count = static_cast<int>(parts.size());
  for (int k = 0; k < t->count; ++k) t->row[k].parts = parts[k];
  return t;
}

ConvergenceLines linesOf(bool errors, const std::vector<double>& values) {
  ConvergenceLines lines;
  lines.errors = errors;
  lines.count = 1;
  lines.series[0].count = static_cast<int>(values.size());
  for (int k = 0; k < lines.series[0].count; ++k) lines.series[0].point[k] = {10, values[k]};
  return lines;
}

// Every row's parts and every point inside the plot area, clear of its
// edges; axes of less than a power of ten widened to one; a single value
// of a linear axis, and no value at all, given a range around it.
TEST(ConvergenceFrame, HoldsEveryRowAndPointWithAMargin) {
  const struct {
    const char* what;
    std::vector<long long> parts;
    bool errors;
    std::vector<double> values;
  } cases[] = {
      {"decades of errors", {10, 100, 10000000}, true, {12, 0.5, 3e-7}},
      {"one number of parts", {100, 100}, true, {2, 3}},
      {"results", {1, 1000000000}, false, {2.5, 2.45, -1}},
      {"one result", {10, 20}, false, {2.5}},
      {"no points", {10, 20}, true, {}},
      {"the float range", {1, 2}, false, {-3.4028235e38, 3.4028235e38}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto table = tableOfParts(c.parts);
    const ConvergenceLines lines = linesOf(c.errors, c.values);
    ConvergenceFrame f;
    frameConvergence(*table, lines, 150, 64, 1170, 560, f);
    EXPECT_EQ(f.yLogarithmic, c.errors);
    EXPECT_GE(f.xHigh - f.xLow, 1);
    if (c.errors) {
      EXPECT_GE(f.yHigh - f.yLow, 1);
    }
    ASSERT_TRUE(std::isfinite(f.yLow) && std::isfinite(f.yHigh));
    EXPECT_LT(f.yLow, f.yHigh);
    for (long long p : c.parts) {
      EXPECT_GT(convergenceX(f, p), 150 + 20);
      EXPECT_LT(convergenceX(f, p), 1170 - 20);
    }
    for (double v : c.values) {
      EXPECT_GT(convergenceY(f, v), 64 + 10) << v;
      EXPECT_LT(convergenceY(f, v), 560 - 10) << v;
    }
  }
}

// A power of ten at each whole exponent in the range, labelled; small ticks
// between them over a few decades only; over many decades a label every
// second or fifth power, 1 among them.
TEST(ConvergenceFrame, LogarithmicTicks) {
  LogTicks ticks;
  makeLogTicks(0.9, 3.1, ticks);
  std::vector<int> labelled;
  int minor = 0;
  for (int k = 0; k < ticks.count; ++k) {
    EXPECT_GE(ticks.logarithm[k], 0.9);
    EXPECT_LE(ticks.logarithm[k], 3.1);
    if (ticks.labelled[k]) labelled.push_back(ticks.exponent[k]);
    if (!ticks.major[k]) ++minor;
    if (ticks.major[k]) {
      EXPECT_EQ(ticks.logarithm[k], ticks.exponent[k]);
    }
  }
  EXPECT_EQ(labelled, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(minor, 2 + 8 + 8);  // 8 and 9, 20 to 90, 200 to 900
  makeLogTicks(-20.5, 6.2, ticks);
  labelled.clear();
  minor = 0;
  for (int k = 0; k < ticks.count; ++k) {
    if (ticks.labelled[k]) labelled.push_back(ticks.exponent[k]);
    if (!ticks.major[k]) ++minor;
  }
  EXPECT_EQ(minor, 0);
  EXPECT_EQ(labelled, (std::vector<int>{-20, -15, -10, -5, 0, 5}));
}

TEST(ConvergenceFrame, PowersOfTenReadAsUsual) {
  EXPECT_EQ(powerOfTenText(0), "1");
  EXPECT_EQ(powerOfTenText(1), "10");
  EXPECT_EQ(powerOfTenText(2), "10\u00B2");
  EXPECT_EQ(powerOfTenText(10), "10\u00B9\u2070");
  EXPECT_EQ(powerOfTenText(-3), "10\u207B\u00B3");
  EXPECT_EQ(powerOfTenText(-45), "10\u207B\u2074\u2075");
}

}  // namespace
