#include "dialogue/point_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "evaluator/text.h"
#include "testing/scripted_console.h"

namespace {

const char* const kFailureOutput =
    "Si \xC3\xA8 verificato un errore durante i calcoli.Controllare la funzione e {a,b}\n[KEY]";

// The dialogue's expression text: a 50-character buffer whose positions
// behind the function hold leftovers that are no part of it.
struct Expression {
  char funzione[kTextSize];
  int lung;
  explicit Expression(const std::string& text) : lung(static_cast<int>(text.size())) {
    std::memset(funzione, ')', sizeof funzione);
    text.copy(funzione, text.size());
  }
};

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

struct PointCase {
  const char* text;
  float x;
  float value;
};

TEST(Fx, ReturnsTheNumberOfTheLastValueField) {
  const PointCase cases[] = {
      {"sen(x)+2", 0.5f, 2.4794254f},  // not the 2.47942543 the last pass computed
      {"sen(x)+2", 0.0f, 2.0f},
      {"((x+1)*2)", 0.5f, 3.0f},
      {"((x+1)*2)", 0.3f, 2.5999999f},
      {"x*2+1", 0.3f, 1.6f},
      {"x", 0.7f, 0.6999999f},
      {"ln(x)", 0.5f, -0.693147f},
      {"2*ln(x)", 0.5f, -1.386294f},
      {"cos(ln(x))", 0.5f, 0.769239f},
      {"2+3*4", 0.0f, 20.0f},  // left to right: (2 + 3) * 4
      {"2+(3*4)", 0.0f, 14.0f},
      {"(2*3)+2", 0.0f, 8.0f},
      {"(x+1)*2", 1.0f, 4.0f},
      {"-(x)", 0.5f, -0.5f},
      {"-x", 0.5f, 0.0f},  // an x after an operator counts as 0
      {"2*x", 0.7f, 0.0f},
      {"2*(x)", 0.7f, 1.3999998f},
      {"x^", 0.5f, 1.0f},  // the power takes the blank behind the text: x^0
      {"(x)(x)", 0.3f, 0.3f},
      {"(x)(x)", 0.5f, 0.5f},  // the second field replaces the running value
      {"x(x)", 0.25f, 0.25f},
      {"((x-1)*2)", 0.5f, -1.0f},
      {"rad(x)", 4.0f, 2.0f},
      {"rad(x-1)", 2.0f, 1.0f},
      {"(x)*2", 1e-6f, 2e-6f},  // through exponent fields
      {"(x)+1", -123456789.0f, -123000000.0f},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.x));
    ScriptedConsole console("", 0);
    Expression e(c.text);
    EXPECT_EQ(bits(fx(console, e.funzione, e.lung, c.x)), bits(c.value));
    EXPECT_EQ(console.output(), "");
  }
}

TEST(Fx, XGoesThroughItsFieldTwice) {
  ScriptedConsole console("", 0);
  Expression e("x");
  // 0.699999988 is written 0.6999999 and read back as the float below it.
  EXPECT_EQ(bits(fx(console, e.funzione, e.lung, 0.7f)), bits(std::nextafter(0.7f, 0.0f)));
}

// Sixteen groups "(x)" grow the text to 146 characters before the last pass;
// the closing pass reads 16 touching fields as one number text.
TEST(Fx, HoldsTheLongestTextAReductionGrows) {
  std::string text;
  for (int k = 0; k < 16; ++k) text += "(x)";
  text += "+2";
  ASSERT_EQ(text.size(), 50u);
  ScriptedConsole console("", 0);
  Expression e(text);
  EXPECT_EQ(bits(fx(console, e.funzione, e.lung, 0.3f)), bits(2.2999999f));
}

TEST(Fx, FailedPointPrintsTheMessageWaitsAKeyAndGivesZero) {
  const PointCase failures[] = {
      {"rad(x-1)", 0.5f, 0},
      {"rad(x)", 0.0f, 0},
      {"1/(x)", 0.0f, 0},
      {"ln(x)", -1.0f, 0},
      {"(x)*1", FLT_MAX, 0},  // its field "3.403e+38" reads back beyond the float range
      // The last pass writes the field of a float above 3.4025e38, which only
      // the final reading takes beyond the float range.
      {"(x)+60000000000000000000000000000000000", 3.402e38f, 0},
  };
  for (const PointCase& c : failures) {
    SCOPED_TRACE(c.text);
    ScriptedConsole console("", 1);
    Expression e(c.text);
    const Expression before = e;
    EXPECT_EQ(bits(fx(console, e.funzione, e.lung, c.x)), bits(0.0f));
    EXPECT_EQ(console.output(), kFailureOutput);
    EXPECT_EQ(console.keyWaits(), 1);
    EXPECT_EQ(std::memcmp(e.funzione, before.funzione, kTextSize), 0);
    EXPECT_EQ(e.lung, before.lung);
  }
}

TEST(Fx, EachCallStartsAfresh) {
  ScriptedConsole console("", 1);
  Expression e("rad(x-1)");
  EXPECT_EQ(bits(fx(console, e.funzione, e.lung, 0.5f)), bits(0.0f));
  EXPECT_EQ(bits(fx(console, e.funzione, e.lung, 2.0f)), bits(1.0f));
  EXPECT_EQ(bits(fx(console, e.funzione, e.lung, 2.0f)), bits(1.0f));
  EXPECT_EQ(console.output(), kFailureOutput);  // the later calls print nothing
}

}  // namespace
