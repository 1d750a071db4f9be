#include "evaluator/point_eval.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "evaluator/text.h"
#include "testing/random_function.h"

namespace {

// The dialogue's expression text: a 50-character buffer whose positions
// behind the function hold leftovers that are no part of it.
struct Expression {
  char funzione[kTextSize];
  int length;
  explicit Expression(const std::string& text) : length(static_cast<int>(text.size())) {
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

// Points of every kind: ordinary ones, 0 and whole numbers, tiny and huge
// magnitudes that travel in exponent fields, and arbitrary finite floats.
float randomPoint(std::mt19937_64& generator) {
  switch (generator() % 5) {
    case 0: return std::uniform_real_distribution<float>(-10.0f, 10.0f)(generator);
    case 1: return static_cast<float>(static_cast<int>(generator() % 7) - 3);
    case 2: {
      const float magnitude = std::pow(10.0f, std::uniform_real_distribution<float>(-12.0f, 12.0f)(generator));
      return generator() % 2 ? magnitude : -magnitude;
    }
    case 3: return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator);
    default: {
      float v;
      do {
        v = std::bit_cast<float>(static_cast<std::uint32_t>(generator()));
      } while (!std::isfinite(v));
      return v;
    }
  }
}

}  // namespace

TEST(EvaluateText, GivesTheNumberOfTheLastValueField) {
  const PointCase cases[] = {
      {"sen(x)+2", 0.5f, 2.4794254f},  // not the 2.47942543 the last pass computed
      {"sen(x)+2", 0.0f, 2.0f},
      {"((x+1)*2)", 0.5f, 3.0f},
      {"((x+1)*2)", 0.3f, 2.5999999f},
      {"x*2+1", 0.3f, 1.6f},
      {"x", 0.7f, 0.6999999f},  // 0.699999988 is written 0.6999999 and read back as the float below it
      {"ln(x)", 0.5f, -0.693147f},
      {"2*ln(x)", 0.5f, -1.386294f},
      {"cos(ln(x))", 0.5f, 0.769239f},
      {"2+3*4", 0.0f, 20.0f},  // left to right: (2 + 3) * 4
      {"2+(3*4)", 0.0f, 14.0f},
      {"(2*3)+2", 0.0f, 8.0f},
      {"(x+1)*2", 1.0f, 4.0f},
      {"-(x)", 0.5f, -0.5f},
      {"2*(x)", 0.7f, 1.3999998f},
      {"((x-1)*2)", 0.5f, -1.0f},
      {"rad(x)", 4.0f, 2.0f},
      {"rad(x-1)", 2.0f, 1.0f},
      {"(x)*2", 1e-6f, 2e-6f},  // through exponent fields
      {"(x)+1", -123456789.0f, -123000000.0f},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.x));
    Expression e(c.text);
    float value = -1;
    EXPECT_EQ(evaluateText(e.funzione, e.length, c.x, value), 0);
    EXPECT_EQ(bits(value), bits(c.value));
  }
}

// Twelve groups "(x)" grow the text to 121 characters before the last pass.
TEST(EvaluateText, HoldsTheLongestTextAReductionGrows) {
  std::string text = "(x)";
  for (int k = 1; k < 12; ++k) text += "*(x)";
  text += "+2";
  ASSERT_EQ(text.size(), 49u);
  Expression e(text);
  float value = -1;
  EXPECT_EQ(evaluateText(e.funzione, e.length, 1.0f, value), 0);
  EXPECT_EQ(value, 3.0f);
}

TEST(EvaluateText, AFailedPointGivesOneAndZero) {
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
    Expression e(c.text);
    const Expression before = e;
    float value = -1;
    EXPECT_EQ(evaluateText(e.funzione, e.length, c.x, value), 1);
    EXPECT_EQ(bits(value), bits(0.0f));
    EXPECT_EQ(std::memcmp(e.funzione, before.funzione, kTextSize), 0);
    EXPECT_EQ(e.length, before.length);
  }
}

// Over many texts the editor accepts and points of every kind, the
// evaluation ends with a finite value or with a failure and 0; it never
// changes the caller's text and gives the same bits when called again. The
// sanitizer build checks that it stays inside its buffers.
TEST(EvaluateText, EndsFiniteOrFailedForEditorTexts) {
  std::mt19937_64 generator(0x5eed2026);
  int finite = 0;
  int failed = 0;
  for (std::uint64_t seed = 1; seed <= 4000; ++seed) {
    char funzione[kTextSize];
    int length = -1;
    ASSERT_EQ(randomFunction(seed, funzione, length), 0);
    char before[kTextSize];
    std::memcpy(before, funzione, kTextSize);
    const int lengthBefore = length;
    SCOPED_TRACE(std::string(funzione, length));

    for (int point = 0; point < 8; ++point) {
      const float x = randomPoint(generator);
      SCOPED_TRACE(x);
      float first = -1, second = -2;
      const int status = evaluateText(funzione, length, x, first);
      ASSERT_EQ(evaluateText(funzione, length, x, second), status);
      ASSERT_EQ(bits(first), bits(second));
      ASSERT_TRUE(std::isfinite(first));
      if (status == 0) {
        ++finite;
      } else {
        ASSERT_EQ(bits(first), 0u);
        ++failed;
      }
      ASSERT_EQ(std::memcmp(funzione, before, kTextSize), 0);
      ASSERT_EQ(length, lengthBefore);
    }
  }
  // Both outcomes must be well represented for the property to mean much.
  EXPECT_GT(finite, 8000);
  EXPECT_GT(failed, 1000);
}
