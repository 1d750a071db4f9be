#include "picture/convergence_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

ConvergenceRow row(long long parts, float eccesso, float difetto, float medio, float error) {
  ConvergenceRow r;
  r.parts = parts;
  r.eccesso = eccesso;
  r.difetto = difetto;
  r.medio = medio;
  r.errorDefined = true;
  r.error = error;
  return r;
}

// x on [0, 1], T = 0.5, rows given out of order: 100, 10, 1000.
std::unique_ptr<ConvergenceTable> table() {
  auto t = std::make_unique<ConvergenceTable>();
  t->hasTheoretical = true;
  t->intT = 0.5f;
  t->count = 3;
  t->row[0] = row(100, 0.505f, 0.495f, 0.5f, 0);
  t->row[1] = row(10, 0.55f, 0.45f, 0.5f, -2e-6f);
  t->row[2] = row(1000, 0.5005f, 0.4995f, 0.5f, 0);
  return t;
}

// With a theoretical value, the lines are the rules' absolute percentage
// errors, by ascending parts: those of per Eccesso and per Difetto from the
// results, Medio's the report's own; an error of 0 is left out, and told.
TEST(ConvergenceSeries, ErrorsByAscendingPartsAndZeroErrorsLeftOut) {
  ConvergenceLines lines;
  makeConvergenceLines(*table(), lines);
  ASSERT_TRUE(lines.errors);
  ASSERT_EQ(lines.count, kRules);
  const ConvergenceSeries& excess = lines.series[kRuleExcess];
  EXPECT_EQ(excess.rule, kRuleExcess);
  EXPECT_FALSE(excess.inFloat);
  ASSERT_EQ(excess.count, 3);
  EXPECT_EQ(excess.point[0].parts, 10);
  EXPECT_EQ(excess.point[1].parts, 100);
  EXPECT_EQ(excess.point[2].parts, 1000);
  EXPECT_DOUBLE_EQ(excess.point[0].value, absolutePercentageError(0.5f, 0.55f));
  EXPECT_NEAR(excess.point[0].value, 10, 1e-5);
  EXPECT_NEAR(lines.series[kRuleDefect].point[2].value, 0.1, 1e-5);
  const ConvergenceSeries& mean = lines.series[kRuleMean];
  ASSERT_EQ(mean.count, 1);
  EXPECT_EQ(mean.point[0].parts, 10);
  EXPECT_DOUBLE_EQ(mean.point[0].value, 2e-6f);
  ASSERT_EQ(mean.leftOutCount, 2);
  EXPECT_EQ(mean.leftOut[0].parts, 100);
  EXPECT_EQ(mean.leftOut[0].reason, kZeroError);
  EXPECT_EQ(mean.leftOut[1].parts, 1000);
}

// Without a theoretical value, or with 0, the lines are the results, 0
// among them; a value that is no finite number is left out either way; a
// stalled float walk leaves its row out of the three float lines.
TEST(ConvergenceSeries, ResultsAndTheRowsNoAxisHasRoomFor) {
  auto t = table();
  t->hasTheoretical = false;
  t->row[0].eccesso = 0;
  t->row[1].difetto = INFINITY;
  t->comparison = true;
  for (int k = 0; k < 3; ++k) {
    t->row[k].floatEccesso = t->row[k].floatDifetto = t->row[k].floatMedio = 0.25f;
    t->row[k].floatStalled = t->row[k].parts == 1000;
  }
  for (bool zeroTheoretical : {false, true}) {
    SCOPED_TRACE(zeroTheoretical);
    t->hasTheoretical = zeroTheoretical;
    t->intT = 0;
    ConvergenceLines lines;
    makeConvergenceLines(*t, lines);
    EXPECT_FALSE(lines.errors);
    ASSERT_EQ(lines.count, 2 * kRules);
    EXPECT_EQ(lines.series[kRuleExcess].count, 3);
    EXPECT_EQ(lines.series[kRuleExcess].point[1].value, 0);
    EXPECT_EQ(lines.series[kRuleMean].point[2].value, 0.5f);
    const ConvergenceSeries& defect = lines.series[kRuleDefect];
    ASSERT_EQ(defect.leftOutCount, 1);
    EXPECT_EQ(defect.leftOut[0].parts, 10);
    EXPECT_EQ(defect.leftOut[0].reason, kNotFinite);
    for (int s = kRules; s < 2 * kRules; ++s) {
      EXPECT_TRUE(lines.series[s].inFloat);
      EXPECT_EQ(lines.series[s].rule, s - kRules);
      EXPECT_EQ(lines.series[s].count, 2);
      ASSERT_EQ(lines.series[s].leftOutCount, 1);
      EXPECT_EQ(lines.series[s].leftOut[0].parts, 1000);
      EXPECT_EQ(lines.series[s].leftOut[0].reason, kWalkStalled);
    }
  }
}

// The float arithmetic's errors: per Eccesso and per Difetto from its
// results, Medio's its own; one that is not defined has no point.
TEST(ConvergenceSeries, TheFloatArithmeticsErrors) {
  auto t = table();
  t->comparison = true;
  t->row[1].floatEccesso = 0.4f;
  t->row[1].floatErrorDefined = true;
  t->row[1].floatError = 3;
  t->row[0].floatErrorDefined = false;
  ConvergenceLines lines;
  makeConvergenceLines(*t, lines);
  const ConvergenceSeries& excess = lines.series[kRules + kRuleExcess];
  EXPECT_NEAR(excess.point[0].value, 20, 1e-5);
  const ConvergenceSeries& mean = lines.series[kRules + kRuleMean];
  ASSERT_GE(mean.count, 1);
  EXPECT_EQ(mean.point[0].parts, 10);
  EXPECT_EQ(mean.point[0].value, 3);
  ASSERT_GE(mean.leftOutCount, 1);
  EXPECT_EQ(mean.leftOut[0].parts, 100);
  EXPECT_EQ(mean.leftOut[0].reason, kNotFinite);
}

}  // namespace
