#include "dialogue/value_check.h"

#include <gtest/gtest.h>

#include <string>

// The number of parts is a whole number from 1 to 1000000000; the checks
// come in this order, so 0.5 is refused as not whole and -3 as not above 0.
TEST(ValueCheck, NumberOfParts) {
  struct Case {
    const char* word;
    int check;
    long long parts;
  };
  const Case cases[] = {
      {"4", kValueAccepted, 4},
      {"4.0", kValueAccepted, 4},
      {"+7.", kValueAccepted, 7},
      {"007", kValueAccepted, 7},
      {"1000000000", kValueAccepted, 1000000000},
      {"1000000000.000", kValueAccepted, 1000000000},
      {"0", kValueNotPositive, 0},
      {"-0.0", kValueNotPositive, 0},
      {"-3", kValueNotPositive, 0},
      {"-2.5", kValueNotPositive, 0},
      {"2.5", kValueNotWhole, 0},
      {"0.5", kValueNotWhole, 0},
      // Its decimal value rounds to 4 in 64 bits; the text is not whole.
      {"4.00000000000000000001", kValueNotWhole, 0},
      {"1000000001", kValueTooManyParts, 0},
      {"99999999999999999999999999", kValueTooManyParts, 0},
      {"1000000000.5", kValueNotWhole, 0},
      {"1e3", kValueNotNumber, 0},
      {"abc", kValueNotNumber, 0},
      {"", kValueNotNumber, 0},
  };
  for (const Case& c : cases) {
    long long parts = 0;
    EXPECT_EQ(checkNumberOfParts(c.word, parts), c.check) << c.word;
    if (c.check == kValueAccepted) {
      EXPECT_EQ(parts, c.parts) << c.word;
    }
  }
  EXPECT_STREQ(valueRefusalMessage(kValueNotPositive), "\nIl numero di parti deve essere maggiore di 0");
  EXPECT_STREQ(valueRefusalMessage(kValueNotWhole), "\nIl numero di parti deve essere un numero intero");
  EXPECT_STREQ(valueRefusalMessage(kValueTooManyParts), "\nIl numero di parti non pu\x95 superare 1000000000");
}
