#include "evaluator/group_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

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
    const int lung = static_cast<int>(std::strlen(c.text));
    const int level = detLVL(c.text, lung);
    const int open = IndiceOpen(c.text, level, lung);
    const int close = IndiceClose(c.text, open, lung);
    char studio[60];
    std::memset(studio, ' ', sizeof studio);
    int l = -1;
    creaStu(studio, l, open, close, c.text);
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(open, c.open);
    EXPECT_EQ(close, c.close);
    EXPECT_EQ(std::string(studio, l), c.inside);
    EXPECT_EQ(studio[l], ' ');
    EXPECT_EQ(contrArg(open, c.text), c.name);
  }
}

TEST(GroupScan, TextWithoutParenthesesHasLevelZero) {
  EXPECT_EQ(detLVL("x*2+1", 5), 0);
  EXPECT_EQ(IndiceOpen("x*2+1", 0, 5), 0);
  EXPECT_EQ(IndiceClose("x*2+1", 0, 5), 0);
}

TEST(GroupScan, ReadsOnlyTheFirstLungCharacters) {
  EXPECT_EQ(detLVL("(x)((", 3), 1);
  EXPECT_EQ(IndiceClose("(x+1", 0, 3), 0);  // the ')' behind lung is not seen
  EXPECT_EQ(IndiceOpen("(x)(x)((x))", 2, 6), 0);
}

TEST(CreaStu, EmptyInsideCopiesNothing) {
  char studio[4] = {'a', 'b', 'c', 'd'};
  int l = -1;
  creaStu(studio, l, 3, 4, "sen()");
  EXPECT_EQ(l, 0);
  creaStu(studio, l, 3, 2, "sen()");
  EXPECT_EQ(l, 0);
  EXPECT_EQ(std::string(studio, 4), "abcd");
}

TEST(ContrArg, NameIsReadFromItsLastLetters) {
  // A '(' at 0 or 1 has no room for a name; the text before it is not read.
  EXPECT_EQ(contrArg(0, nullptr), kNoName);
  EXPECT_EQ(contrArg(1, nullptr), kNoName);
  EXPECT_EQ(contrArg(2, "2+(2*3)"), kNoName);
  EXPECT_EQ(contrArg(2, "2n("), kNoName);  // 'n' after something else than l, a, e
  EXPECT_EQ(contrArg(4, "2*ln(x)"), kLn);
}

}  // namespace
