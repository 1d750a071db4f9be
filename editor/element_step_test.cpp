#include "editor/element_step.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "editor/write_element.h"
#include "evaluator/text.h"
#include "testing/scripted_console.h"

namespace {

constexpr int kGuard = 16;
constexpr char kGuardByte = '#';

int countOf(const char* text, int length, char c) {
  int n = 0;
  for (int k = 0; k < length; ++k) n += text[k] == c;
  return n;
}

// What the evaluator relies on in every text the editor holds: no operator
// after an operator or '(', no ')' after an operator or '(', no 'x' after an
// operator, no '(' right after 'x' or ')', and nothing but a sign, a digit,
// 'x', '(' or a name at the start.
::testing::AssertionResult wellFormed(const char* text, int length) {
  const std::string t(text, length);
  if (length > 0 && (t[0] == '*' || t[0] == '/' || t[0] == '^' || t[0] == ')')) {
    return ::testing::AssertionFailure() << "bad start: " << t;
  }
  for (int k = 1; k < length; ++k) {
    char before = t[k - 1];
    char c = t[k];
    const bool operandMissing =
        (isOperator(c) || c == ')') && (isOperator(before) || before == '(');
    const bool xAfterOperator = c == 'x' && isOperator(before);
    const bool groupAfterValue = c == '(' && (before == 'x' || before == ')');
    if (operandMissing || xAfterOperator || groupAfterValue) {
      return ::testing::AssertionFailure() << "bad pair at " << k << ": " << t;
    }
  }
  return ::testing::AssertionSuccess();
}

// Random element sequences, some without Termina so that texts run into the
// end of the buffer. After every element the counts match the text, no more
// ')' than '(' stand in it, the text fits, and nothing behind the 50
// characters has been touched.
TEST(EnterElement, KeepsTheInvariantsOverRandomSequences) {
  std::mt19937 generator(20240601);
  int finishedEntries = 0;
  int fullTexts = 0;
  for (int sequence = 0; sequence < 3000; ++sequence) {
    const bool withTermina = sequence % 2 == 0;
    char text[kTextSize + kGuard];
    std::memset(text, kGuardByte, sizeof text);
    blankText(text);
    int length = 0;
    int open = 0;
    int close = 0;
    ScriptedConsole console("");
    for (int step = 0; step < 150; ++step) {
      int code = 1 + static_cast<int>(generator() % (withTermina ? 24 : 23));
      int result = enterElement(console, text, length, code, open, close);
      ASSERT_GE(length, 0);
      ASSERT_LE(length, kTextSize);
      ASSERT_EQ(open, countOf(text, length, '('));
      ASSERT_EQ(close, countOf(text, length, ')'));
      ASSERT_GE(open, close);
      ASSERT_TRUE(wellFormed(text, length));
      for (int k = kTextSize; k < kTextSize + kGuard; ++k) ASSERT_EQ(text[k], kGuardByte);
      if (result == kEntryFinished) {
        ASSERT_GT(length, 0);
        ASSERT_EQ(open, close);
        ASSERT_EQ(std::strchr("+-*/^", text[length - 1]), nullptr);
        ++finishedEntries;
        break;
      }
    }
    fullTexts += length >= kTextSize - 1;
  }
  // The sequences reach both ends: finished entries and texts at the limit.
  EXPECT_GT(finishedEntries, 100);
  EXPECT_GT(fullTexts, 100);
}

}  // namespace
