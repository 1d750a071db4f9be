/*
 * Checks isPlainNumber() against a table of short words and against one that fills the whole
 * buffer.
 */
#include "console/number_check.h"

#include <gtest/gtest.h>

#include <string>

TEST(NumberCheck, AcceptsOnlyPlainDecimalNumbers) {
  struct Case {
    const char* word;
    int refused;  // 1 where the word is no plain number
  };
  const Case cases[] = {
      {"1", 0},    {"12", 0},    {"007", 0},   {"3.14", 0},  {"3.", 1},   {"3.1.4", 1},
      {"3..1", 1}, {".5", 1},    {"+5", 0},    {"-2.5", 0},  {"+5.", 0},  {"-5..", 1},
      {"-.5", 1},  {"+", 1},     {"+-3", 1},   {"1-2", 1},   {"1e5", 1},  {"2,5", 1},
      {"x", 1},    {"12a", 1},   {"", 1},      {"-", 1},     {"+0.", 0},  {"-0", 0},
      {"1a", 1},   {"3.0", 0},   {"2.9", 0},   {"1.2.", 1},  {"+1.2.3", 1}, {"5 ", 1},
      {"\xc3\xa8", 1},
  };
  // The word is printed on failure, since this one line serves the whole table.
  for (const Case& c : cases) EXPECT_EQ(isPlainNumber(c.word), c.refused == 0) << '"' << c.word << '"';
}

TEST(NumberCheck, ExaminesAWordOfFortyNineCharactersWhole) {
  char word[50];
  std::string digits(49, '7');
  digits.copy(word, 49);
  word[49] = '\0';
  EXPECT_TRUE(isPlainNumber(word));
  // Index 48 is the last character before the NUL; a scan that stopped early would miss the
  // letter.
  word[48] = 'a';
  EXPECT_FALSE(isPlainNumber(word));
  // With a sign in front the closing point is accepted; after a leading digit it would be refused.
  word[0] = '-';
  word[48] = '.';
  EXPECT_TRUE(isPlainNumber(word));
}
