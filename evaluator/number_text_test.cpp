#include "evaluator/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

// A work buffer as a reduction pass fills it: the text, then blanks.
struct WorkBuffer {
  char chars[kWorkSize];
  explicit WorkBuffer(const std::string& text) {
    std::memset(chars, ' ', sizeof chars);
    text.copy(chars, text.size());
  }
};

std::string field(double value) {
  char written[kFieldWidth + 1];
  written[kFieldWidth] = '!';
  writeValueField(written, value);
  EXPECT_EQ(written[kFieldWidth], '!') << "the field was written beyond its width";
  return std::string(written, kFieldWidth);
}

double readField(const std::string& f, int& behind) {
  return readNumberAt(WorkBuffer(f).chars, 0, behind);
}

struct FieldCase {
  double value;
  const char* field;
  double readBack;
};

TEST(WriteValueField, WritesTheCutNineDigitTextOrTheFillerBehindIt) {
  const FieldCase cases[] = {
      {0.5, "0.5######", 0.5},
      {2.0, "2########", 2.0},
      {0.0, "0########", 0.0},
      {std::sin(0.5f), "0.4794255", 0.4794255},  // "%.9g" gives 0.47942555
      {-0.7f, "-0.699999", -0.699999},           // "%.9g" gives -0.699999988
      {123456789.0, "123456789", 123456789.0},
      {12345678.0, "12345678#", 12345678.0},
      {0.000123456f, "0.0001234", 0.0001234},  // "%.9g" gives 0.000123456004
      {1.00000005e-4f, "0.0001000", 0.0001},    // just above the smallest plain magnitude
      {-99999999.0, "-99999999", -99999999.0},  // the largest negative plain field
      {11.25, "11.25####", 11.25},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(field(c.value), c.field);
    int behind = -1;
    EXPECT_EQ(readField(c.field, behind), c.readBack);
    EXPECT_EQ(behind, static_cast<int>(std::strcspn(c.field, "#")));
  }
}

TEST(WriteValueField, ValuesBeyondThePlainRangeGetAnExponentField) {
  const FieldCase cases[] = {
      {0.000001f, "1.000e-06", 1e-6},
      {0.0001f, "1.000e-04", 1e-4},  // the float just below 0.0001: "9.99999975e-05"
      {0.00009999f, "9.999e-05", 9.999e-5},
      {1e9, "1.000e+09", 1e9},
      {999999999.5, "1.000e+09", 1e9},  // rounds to ten digits before the point
      {1e20f, "1.000e+20", 1e20},
      {-123456789.0, "-1.23e+08", -1.23e8},
      {-100000000.0, "-1.00e+08", -1e8},
      {-1.5e-7, "-1.50e-07", -1.5e-7},
      {FLT_MAX, "3.403e+38", 3.403e38},
      {FLT_TRUE_MIN, "1.401e-45", 1.401e-45},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(field(c.value), c.field);
    int behind = -1;
    EXPECT_EQ(readField(c.field, behind), c.readBack);
    EXPECT_EQ(behind, kFieldWidth);
  }
}

// The unit of a field's last digit: what the cut or the rounding may lose.
double lastDigitUnit(const std::string& f) {
  std::size_t e = f.find('e');
  if (e != std::string::npos) {
    int exponent = std::stoi(f.substr(e + 1));
    int decimals = static_cast<int>(e - f.find('.') - 1);
    return std::pow(10.0, exponent - decimals);
  }
  std::size_t point = f.find('.');
  std::size_t used = f.find(kFiller) == std::string::npos ? f.size() : f.find(kFiller);
  if (point == std::string::npos || point >= used) return 1.0;
  return std::pow(10.0, -static_cast<double>(used - point - 1));
}

// Fields of random floats over the whole range: in the plain range exactly the
// C library's "%.9g" text cut to nine characters, elsewhere its exponent
// form; every field reads back within its last digit.
TEST(WriteValueField, RandomFloatsKeepTheLibraryTextAndReadBackWithinTheLastDigit) {
  std::mt19937 generator(20261222);
  std::uniform_int_distribution<std::uint32_t> bits(0, 0xFFFFFFFFu);
  int exponentFields = 0;
  for (int n = 0; n < 200000; ++n) {
    float v;
    std::uint32_t b = bits(generator);
    std::memcpy(&v, &b, sizeof v);
    if (!std::isfinite(v)) continue;
    const std::string f = field(v);

    char text[64];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    std::string expected(text);
    const std::size_t point = expected.find('.');
    const std::size_t beforePoint = point == std::string::npos ? expected.size() : point;
    const bool plain = expected.find('e') == std::string::npos && beforePoint <= kFieldWidth;
    if (!plain) {
      std::snprintf(text, sizeof text, v < 0 ? "%.2e" : "%.3e", static_cast<double>(v));
      expected = text;
      ++exponentFields;
    }
    expected.resize(kFieldWidth, kFiller);
    ASSERT_EQ(f, expected) << "value " << text;

    int behind = -1;
    const double back = readField(f, behind);
    ASSERT_LE(std::fabs(back - static_cast<double>(v)), lastDigitUnit(f)) << f;
  }
  EXPECT_GT(exponentFields, 100000);  // most random bit patterns are tiny or huge
}

struct NumberCase {
  const char* work;
  int start;
  double value;
  int behind;
};

TEST(ReadNumberAt, ReadsTheNumberTextAtAPosition) {
  const NumberCase cases[] = {
      {"2*3", 2, 3.0, 3},
      {"x", 0, 0.0, 1},           // 'x' is not a number
      {"x^", 2, 0.0, 3},          // the blank behind the text counts as 0
      {"1.5######*2", 0, 1.5, 3},  // the filler ends the number
      {"2*-0.5#####", 2, -0.5, 6},
      {"0.30000000.3000000", 0, 0.3, 18},  // touching fields are one number text
      {"1.000e-06*2", 0, 1e-6, 9},
      {"2+-1.23e+08", 2, -1.23e8, 11},
      {"1.5e+0", 0, 1.5, 3},     // no field exponent: the 'e' ends the number
      {"4e+07", 0, 4e7, 5},
      {"2-x", 2, 0.0, 3},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.work);
    int behind = -1;
    EXPECT_EQ(readNumberAt(WorkBuffer(c.work).chars, c.start, behind), c.value);
    EXPECT_EQ(behind, c.behind);
  }
}

TEST(ReadNumberAt, TakesANumberTextAsLongAsTheWorkBuffer) {
  const std::string digits(kLongestText, '1');
  int behind = -1;
  const double value = readNumberAt(WorkBuffer(digits).chars, 0, behind);
  EXPECT_EQ(behind, kLongestText);
  EXPECT_NEAR(value / 1.1111111111111111e157, 1.0, 1e-15);
}

}  // namespace
