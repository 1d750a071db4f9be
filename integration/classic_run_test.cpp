#include "integration/classic_run.h"

#include <gtest/gtest.h>

#include <string>

#include "base/float_format.h"
#include "testing/compiled_text.h"

namespace {

std::string shown(float value) {
  char text[64];
  formatFloat(value, text);
  return text;
}

}  // namespace

// The walk's own points and the old results, as a float program prints them.
TEST(ClassicRun, GivesWhatFloatArithmeticGives) {
  struct Case {
    const char* function;
    float a, b;
    long long n;
    long long points;
    const char *eccesso, *difetto, *medio;
  };
  const Case cases[] = {
      {"x", 0, 1, 4, 5, "0.625", "0.375", "0.5"},                          // exact steps
      {"x", 0, 1, 3, 4, "0.666667", "0.333333", "0.5"},                    // the third step lands on b
      {"sen(x)+2", 0, 1, 10, 10, "2.217241", "2.138908", "2.178075"},      // the tenth passes b
      {"x", 0, 1, 12, 13, nullptr, nullptr, nullptr},  // ends one spacing below b
      {"sen(x)+2", 0, 1, 10000000, 9456692, "2.144766", "2.144766", "2.144766"},  // the float sum stalls
  };
  WorkerPool pool(std::max(usableCores() - 1, 1));
  for (const Case& c : cases) {
    const ClassicResults r = classicRun(compiledFromText(c.function), c.a, c.b, c.n, nullptr, pool);
    const std::string label = std::string(c.function) + " n " + std::to_string(c.n);
    EXPECT_FALSE(r.stalled) << label;
    EXPECT_EQ(r.points, c.points) << label;
    if (c.difetto == nullptr) continue;
    EXPECT_EQ(shown(r.eccesso), c.eccesso) << label;
    EXPECT_EQ(shown(r.difetto), c.difetto) << label;
    EXPECT_EQ(shown(r.medio), c.medio) << label;
    EXPECT_FALSE(r.errorDefined) << label;
  }
}

// The error is formed from the unrounded mean: 100 - 100.000003.
TEST(ClassicRun, TheErrorUsesTheUnroundedMean) {
  WorkerPool pool(1);
  const float half = 0.5f, zero = 0;
  const ClassicResults r = classicRun(compiledFromText("x"), 0, 1, 3, &half, pool);
  ASSERT_TRUE(r.errorDefined);
  EXPECT_EQ(shown(r.error), "-2.980232e-06");
  EXPECT_FALSE(classicRun(compiledFromText("x"), 0, 1, 3, &zero, pool).errorDefined);
}

// A step of 0 (b stored equal to a) or one below half the float spacing at
// some abscissa never passes b: the walk says so instead of summing.
TEST(ClassicRun, AStepThatCannotAdvanceStalls) {
  WorkerPool pool(2);
  EXPECT_TRUE(classicRun(compiledFromText("x"), 1, 1, 10, nullptr, pool).stalled);
  EXPECT_TRUE(classicRun(compiledFromText("x"), 1, 2, 1000000000, nullptr, pool).stalled);
  EXPECT_FALSE(classicRun(compiledFromText("x"), 1, 2, 1000000, nullptr, pool).stalled);
}

// Every thread count gives the same walk and the same float sum.
TEST(ClassicRun, EveryThreadCountGivesTheSameResults) {
  const CompiledFunction f = compiledFromText("rad(x)");
  WorkerPool none(0), many(std::max(usableCores() - 1, 3));
  const ClassicResults alone = classicRun(f, -1, 7, 300000, nullptr, none);
  const ClassicResults shared = classicRun(f, -1, 7, 300000, nullptr, many);
  EXPECT_EQ(alone.points, shared.points);
  EXPECT_EQ(alone.failed, shared.failed);
  EXPECT_GT(alone.failed, 0);
  EXPECT_EQ(alone.eccesso, shared.eccesso);
  EXPECT_EQ(alone.difetto, shared.difetto);
  EXPECT_EQ(alone.medio, shared.medio);
}
