#include "editor/function_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/random_function.h"

namespace {

struct Split {
  const char* text;
  std::vector<int> codes;
  std::vector<int> columns;
};

TEST(SplitFunctionText, GivesEachElementItsCodeAndColumn) {
  const Split cases[] = {
      {"x", {11}, {1}},
      {"sen(x)+2", {17, 11, 22, 12, 2}, {1, 5, 6, 7, 8}},
      {"1234567890", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"-x^2", {13, 11, 16, 2}, {1, 2, 3, 4}},
      {"cos(tan(rad(ln(x))))",
       {18, 19, 20, 23, 11, 22, 22, 22, 22},
       {1, 5, 9, 13, 16, 17, 18, 19, 20}},
      {"(x*3)/(x+1)",
       {21, 11, 14, 3, 22, 15, 21, 11, 12, 1, 22},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      // Blanks and tabs between elements are skipped but keep their columns.
      {"  sen( x )\t+ 2 ", {17, 11, 22, 12, 2}, {3, 8, 10, 12, 14}},
      {"", {}, {}},
      {"   ", {}, {}},
  };
  for (const Split& c : cases) {
    FunctionElements elements;
    ASSERT_EQ(splitFunctionText(c.text, elements), kTextSplit) << c.text;
    EXPECT_EQ(std::vector<int>(elements.code, elements.code + elements.count), c.codes) << c.text;
    EXPECT_EQ(std::vector<int>(elements.column, elements.column + elements.count), c.columns)
        << c.text;
  }
}

struct Fault {
  const char* text;
  int elementsBefore;
  int column;
  const char* character;
};

TEST(SplitFunctionText, StopsAtTheFirstCharacterThatIsNoElement) {
  const Fault cases[] = {
      {"y", 0, 1, "y"},
      {"2.5", 1, 2, "."},      // the palette has no decimal point
      {"sen (x)", 0, 1, "s"},  // a name is one element with its '('
      {"sin(x)", 0, 1, "s"},
      {"SEN(x)", 0, 1, "S"},  // only the lower-case names
      {"X+1", 0, 1, "X"},
      {"log(x)", 0, 1, "l"},
      {"se", 0, 1, "s"},  // a name cut short at the end
      {"x+ln", 2, 3, "l"},
      {"2,5", 1, 2, ","},
      {"x\n", 1, 2, "\n"},                 // blanks are spaces and tabs only
      {"x \xC3\xA8 2", 1, 3, "\xC3\xA8"},  // a UTF-8 character is quoted whole
      {"\xE2\x88\x9A(x)+y", 0, 1, "\xE2\x88\x9A"},
  };
  for (const Fault& c : cases) {
    FunctionElements elements;
    ASSERT_EQ(splitFunctionText(c.text, elements), kTextNoElement) << c.text;
    EXPECT_EQ(elements.count, c.elementsBefore) << c.text;
    EXPECT_EQ(elements.faultColumn, c.column) << c.text;
    EXPECT_EQ(std::string(c.text + elements.faultOffset, elements.faultLength), c.character)
        << c.text;
  }
}

TEST(SplitFunctionText, StopsOneElementPastWhatTheTextCanHold) {
  const std::string fits(kMostTextElements, 'x');
  FunctionElements elements;
  EXPECT_EQ(splitFunctionText(fits.c_str(), elements), kTextSplit);
  EXPECT_EQ(elements.count, kMostTextElements);

  // Past the cut nothing is looked at, not even a character that is no element.
  const std::string longer = fits + "1y";
  EXPECT_EQ(splitFunctionText(longer.c_str(), elements), kTextCut);
  EXPECT_EQ(elements.count, kMostTextElements);
  EXPECT_EQ(elements.column[kMostTextElements - 1], kMostTextElements);
}

// Any function the editor builds, written out as text, splits into codes that
// the editor's own steps turn back into the same text.
TEST(SplitFunctionText, EditorBuiltFunctionsComeBackWhole) {
  for (int seed = 0; seed < 500; ++seed) {
    char built[kTextSize];
    int builtLength = 0;
    ASSERT_EQ(randomFunction(seed, built, builtLength), 0);
    const std::string text(built, builtLength);

    FunctionElements elements;
    ASSERT_EQ(splitFunctionText(text.c_str(), elements), kTextSplit) << text;
    std::string joined;
    for (int k = 0; k < elements.count; ++k) joined += functionElementText(elements.code[k]);
    EXPECT_EQ(joined, text);

    char rebuilt[kTextSize];
    int rebuiltLength = 0;
    ASSERT_EQ(buildFunction(elements.code, elements.count, rebuilt, rebuiltLength), 0) << text;
    EXPECT_EQ(std::string(rebuilt, rebuiltLength), text);
  }
}

TEST(FunctionElementText, IsEmptyOutsideTheTextElements) {
  EXPECT_STREQ(functionElementText(10), "0");
  EXPECT_STREQ(functionElementText(23), "ln(");
  EXPECT_STREQ(functionElementText(0), "");
  EXPECT_STREQ(functionElementText(24), "");
}

}  // namespace
