/*
 * Checks the group scans on literal texts, first chained as a pass chains them, each result
 * feeding the next call, then one by one at their edges: no parentheses, a length shorter than the
 * text, an empty inside, and a '(' too near the start for a name.
 */
#include "evaluator/group_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One text with the results expected from it; open and close are indexes into text, counted from
// 0.
struct GroupCase {
  const char* text;
  int level;
  int open;
  int close;
  const char* inside;
  int name;
};

// Finds the group a pass would reduce, the way the pass calls the scans.
TEST(GroupScan, FindsTheLeftmostDeepestGroupAndItsName) {
  // Several rows hold a decoy: in "(x)+((x))" the first group is only at level 1, so the scan must
  // pass it and stop at 5.
  const GroupCase cases[] = {
      {"sen(x)+2", 1, 3, 5, "x", kSen},
      {"((x+1)*2)", 2, 1, 5, "x+1", kNoName},
      {"(x+1)*((x+2)*3)", 2, 7, 11, "x+2", kNoName},
      {"(x)+((x))", 2, 5, 7, "x", kNoName},
      {"ln(x)", 1, 2, 4, "x", kLn},
      {"cos(x)", 1, 3, 5, "x", kCos},
      {"rad(x)", 1, 3, 5, "x", kRad},
      {"tan(x)", 1, 3, 5, "x", kTan},
      {"2+(2*3)", 1, 2, 6, "2*3", kNoName},
      {"cos(ln(x))", 2, 6, 8, "x", kLn},
      {"(1.5######*2)", 1, 0, 12, "1.5######*2", kNoName},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.text);
    const int length = static_cast<int>(std::strlen(c.text));
    const int level = deepestLevel(c.text, length);
    const int open = openOfDeepestGroup(c.text, level, length);
    const int close = closeOfGroup(c.text, open, length);
    char inside[60];
    std::memset(inside, ' ', sizeof inside);
    // An impossible length, so a copy that failed to set it would show.
    int insideLength = -1;
    copyGroupInside(inside, insideLength, open, close, c.text);
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(open, c.open);
    EXPECT_EQ(close, c.close);
    EXPECT_EQ(std::string(inside, insideLength), c.inside);
    // The blank right behind the inside shows that the copy stopped in time.
    EXPECT_EQ(inside[insideLength], ' ');
    EXPECT_EQ(functionBefore(open, c.text), c.name);
  }
}

TEST(GroupScan, TextWithoutParenthesesHasLevelZero) {
  EXPECT_EQ(deepestLevel("x*2+1", 5), 0);
  EXPECT_EQ(openOfDeepestGroup("x*2+1", 0, 5), 0);
  EXPECT_EQ(closeOfGroup("x*2+1", 0, 5), 0);
}

TEST(GroupScan, ReadsOnlyTheFirstLengthCharacters) {
  // The whole text would reach level 2.
  EXPECT_EQ(deepestLevel("(x)((", 3), 1);
  EXPECT_EQ(closeOfGroup("(x+1", 0, 3), 0);  // the ')' behind the length is not seen
  // The six characters read, "(x)(x)", stay at level 1; level 2 is first reached at index 7.
  EXPECT_EQ(openOfDeepestGroup("(x)(x)((x))", 2, 6), 0);
}

TEST(CopyGroupInside, EmptyInsideCopiesNothing) {
  char inside[4] = {'a', 'b', 'c', 'd'};
  int insideLength = -1;
  copyGroupInside(inside, insideLength, 3, 4, "sen()");
  EXPECT_EQ(insideLength, 0);
  // With close before open the plain difference would be 2 - 3 - 1 = -2; it must come out as 0.
  copyGroupInside(inside, insideLength, 3, 2, "sen()");
  EXPECT_EQ(insideLength, 0);
  EXPECT_EQ(std::string(inside, 4), "abcd");
}

TEST(FunctionBefore, NameIsReadFromItsLastLetters) {
  // A '(' at 0 or 1 has no room for a name; the text before it is not read.
  EXPECT_EQ(functionBefore(0, nullptr), kNoName);
  EXPECT_EQ(functionBefore(1, nullptr), kNoName);
  EXPECT_EQ(functionBefore(2, "2+(2*3)"), kNoName);
  EXPECT_EQ(functionBefore(2, "2n("), kNoName);  // 'n' after something else than l, a, e
  EXPECT_EQ(functionBefore(4, "2*ln(x)"), kLn);
}

}  // namespace
