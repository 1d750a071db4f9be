/*
 * Checks that blankText and copyText write exactly the stretch asked for: marks placed behind it
 * beforehand must survive the call.
 */
#include "evaluator/text.h"

#include <gtest/gtest.h>

#include <string>

TEST(BlankText, BlanksExactlyFiftyPositions) {
  char buffer[kTextSize + 2];
  std::string("sen(x)+2+3").copy(buffer, 10);
  buffer[kTextSize] = 'G';
  buffer[kTextSize + 1] = 'G';
  // Without a size argument the default kTextSize applies; one step too many would overwrite the
  // first 'G'.
  blankText(buffer);
  EXPECT_EQ(std::string(buffer, kTextSize), std::string(kTextSize, ' '));
  EXPECT_EQ(buffer[kTextSize], 'G');
}

TEST(CopyText, CopiesOnlyTheFirstLengthPositions) {
  char source[kTextSize];
  char copy[kTextSize];
  // Positions 8 to 49 of source stay unset; the copies below read no further than position 4.
  std::string("abcdefgh").copy(source, 8);
  std::string(kTextSize, '.').copy(copy, kTextSize);

  copyText(source, copy, 0);
  EXPECT_EQ(std::string(copy, kTextSize), std::string(kTextSize, '.'));

  copyText(source, copy, 5);
  EXPECT_EQ(std::string(copy, 7), "abcde..");
  EXPECT_EQ(std::string(copy + 5, kTextSize - 5), std::string(kTextSize - 5, '.'));
}

TEST(BlankText, BlanksTheGivenSizeOfALargerBuffer) {
  char buffer[3 * kTextSize + 1];
  std::string(sizeof buffer, 'x').copy(buffer, sizeof buffer);
  blankText(buffer, 3 * kTextSize);
  EXPECT_EQ(std::string(buffer, 3 * kTextSize), std::string(3 * kTextSize, ' '));
  EXPECT_EQ(buffer[3 * kTextSize], 'x');
}
