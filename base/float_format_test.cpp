#include "base/float_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

std::string format(float value) {
  char text[kFloatTextSize];
  int length = formatFloat(value, text);
  EXPECT_EQ(length, static_cast<int>(std::strlen(text)));
  return text;
}

struct Case {
  float value;
  const char* text;
};

}  // namespace

TEST(FormatFloat, MatchesTheDocumentedExamples) {
  const Case cases[] = {
      {0.5f, "0.5"},
      {1.0f / 3.0f, "0.333333"},
      {2.0f / 3.0f, "0.666667"},
      {-2.5f, "-2.5"},
      {1234.5678f, "1234.567749"},
      {0.0078125f, "0.007813"},  // an exact tie, rounded up (printf would round to even)
      {0.000015f, "1.5e-05"},
      {20000000.0f, "2e+07"},
      {std::numeric_limits<float>::max(), "3.402823e+38"},
      {0.25f, "0.25"},
      {0.625f, "0.625"},
      {1.0f, "1"},
      {-2.9802322e-06f, "-2.980232e-06"},
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.value), c.text) << c.value;
}

TEST(FormatFloat, TiesAndBoundaries) {
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      // Nearest float to 0.0001 is 9.99999974e-05: exponent -5, and its
      // mantissa rounds up to 10, which becomes 1e-04.
      {0.0001f, "1e-04"},
      {0.00010001f, "0.0001"},
      {0.9999999f, "1"},  // 0.99999988...: six decimals round up to 1
      {9999999.0f, "9999999"},
      {10000000.0f, "1e+07"},
      {999999.9375f, "999999.9375"},
      {1000000.0f, "1000000"},
      {-0.0078125f, "-0.007813"},  // a tie goes away from zero
      {2.5e-7f, "2.5e-07"},
      {std::numeric_limits<float>::denorm_min(), "1.401298e-45"},
      {std::numeric_limits<float>::min(), "1.175494e-38"},
      {123456.7890625f, "123456.789063"},  // an exact tie: half up, where printf gives ...062
      {0.1f, "0.1"},
      {100.0f, "100"},
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.value), c.text) << c.value;
}

TEST(FormatFloat, NonFiniteValuesAreNotRepresentable) {
  EXPECT_EQ(format(std::numeric_limits<float>::infinity()), "non rappresentabile");
  EXPECT_EQ(format(-std::numeric_limits<float>::infinity()), "non rappresentabile");
  EXPECT_EQ(format(std::nanf("")), "non rappresentabile");
}
