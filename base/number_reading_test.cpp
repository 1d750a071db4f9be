#include "base/number_reading.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/float_format.h"

TEST(ReadDecimal, ReadsTheNumberAndStopsWhereItEnds) {
  struct Case {
    const char* text;
    long double value;
    int consumed;
  };
  const Case cases[] = {
      {"0.5", 0.5L, 3},
      {"  \t\n-0.25", -0.25L, 9},
      {"+5.", 5.0L, 3},
      {"7*3", 7.0L, 1},
      {"0.30000000.3000000", 0.3L, 10},  // the second point ends the number
      {"1.5e3x", 1500.0L, 5},
      {"1.000e-06", 1e-6L, 9},
      {"2e", 2.0L, 1},  // an exponent needs its digits
      {"2e+", 2.0L, 1},
      {".5", 0.5L, 2},
      {"1.5###", 1.5L, 3},
      {"x", 0.0L, 0},
      {"", 0.0L, 0},
      {" ", 0.0L, 0},
      {"-", 0.0L, 0},
      {".", 0.0L, 0},
      {"inf", 0.0L, 0},  // only digits make a number
      {"nan", 0.0L, 0},
      {"0x10", 0.0L, 1},
  };
  for (const Case& c : cases) {
    const char* end = nullptr;
    EXPECT_EQ(readDecimal(c.text, &end), c.value) << c.text;
    EXPECT_EQ(end - c.text, c.consumed) << c.text;
  }
}

TEST(ReadDecimal, RoundsOnceWithTheExtendedSignificand) {
  // 0.1 read as long double, then stored: not the double 0.1 read directly
  // in every case, but here both round to the same float.
  EXPECT_EQ(static_cast<float>(readDecimal("0.1")), 0.1f);
  EXPECT_EQ(readDecimal("0.1"), 0.1L);
  // A value between two doubles that long double keeps apart.
  EXPECT_NE(readDecimal("1.00000000000000011102230246251565404236316680908203125"), 1.0L);
  EXPECT_EQ(readDecimal("1e5000"), std::numeric_limits<long double>::infinity());
  EXPECT_EQ(readDecimal("-1e-5000"), 0.0L);
  EXPECT_EQ(readDecimal("00000000000000000001"), 1.0L);
}

// Makes a locale with a decimal comma the numeric locale: an installed one,
// or one compiled into a scratch folder when the locale sources are there
// (the folder can go once the locale is loaded).
bool useDecimalCommaLocale() {
  if (std::setlocale(LC_NUMERIC, "it_IT.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    return true;
  char folder[] = "/tmp/newton-locale-XXXXXX";
  if (!mkdtemp(folder)) return false;
  std::string command = std::string("localedef -i it_IT -f UTF-8 ") + folder +
                        "/it_IT.UTF-8 >/dev/null 2>&1";
  bool made = std::system(command.c_str()) == 0;
  if (made) {
    setenv("LOCPATH", folder, 1);
    made = std::setlocale(LC_NUMERIC, "it_IT.UTF-8") != nullptr;
  }
  int removed = std::system((std::string("rm -rf ") + folder).c_str());
  (void)removed;
  return made;
}

TEST(ReadDecimal, DoesNotDependOnTheLocale) {
  if (!useDecimalCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma can be had";
  ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
  EXPECT_EQ(readDecimal("2.5"), 2.5L);
  const char* end = nullptr;
  EXPECT_EQ(readDecimal("2,5", &end), 2.0L);  // the comma is no decimal separator
  EXPECT_EQ(*end, ',');
  char text[kFloatTextSize];
  formatFloat(1234.5678f, text);
  EXPECT_STREQ(text, "1234.567749");
  std::setlocale(LC_NUMERIC, "C");
}

TEST(WordIntValue, TruncatesAndNeverFoldsLargeNumbers) {
  struct Case {
    const char* word;
    int value;
  };
  const Case cases[] = {
      {"2.9", 2},        {"+3", 3},         {"-0", 0},         {"0.7", 0},
      {"-2.5", -2},      {"007", 7},        {"3.99", 3},       {"-1", -1},
      {"32767", 32767},  {"-32768", -32768}, {"32768", 32768},  {"65537", 32768},
      {"99999999999", 32768}, {"-99999999999", -32769},
      {"0000000000000000000000000000000000000003", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(wordIntValue(c.word), c.value) << c.word;
}
