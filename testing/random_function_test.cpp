#include "testing/random_function.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "editor/entry_loop.h"
#include "evaluator/text.h"
#include "testing/scripted_console.h"

namespace {

std::string build(const std::vector<int>& codes, int& result) {
  char built[kTextSize];
  int length = -1;
  result = buildFunction(codes.data(), static_cast<int>(codes.size()), built, length);
  return std::string(built, length);
}

TEST(BuildFunction, EntersCodesAndFinishesWithTermina) {
  int result = -1;
  EXPECT_EQ(build({17, 11, 22, 12, 2}, result), "sen(x)+2");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(build({17, 11, 22, 24, 12, 2}, result), "sen(x)");
  EXPECT_EQ(result, 0);
  // Out-of-range codes are skipped and refused elements leave no trace.
  EXPECT_EQ(build({0, 11, 99, -5, 25, 11, 5}, result), "x");
  EXPECT_EQ(result, 0);
}

TEST(BuildFunction, ReportsAnUnfinishedText) {
  int result = -1;
  EXPECT_EQ(build({21, 11}, result), "(x");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(build({}, result), "");
  EXPECT_EQ(result, 1);
}

// The palette codes that type a finished text back, one element each.
std::string codesTyping(const std::string& text) {
  static const std::vector<std::string> kNames = {"sen(", "cos(", "tan(", "rad("};
  const std::string kSingles = "1234567890x+-*/^";
  std::string typed;
  for (std::size_t k = 0; k < text.size();) {
    int code = 0;
    std::size_t length = 1;
    if (std::size_t at = kSingles.find(text[k]); at != std::string::npos) {
      code = static_cast<int>(at) + 1;
    } else if (text[k] == '(') {
      code = 21;
    } else if (text[k] == ')') {
      code = 22;
    } else if (text.compare(k, 3, "ln(") == 0) {
      code = 23, length = 3;
    } else {
      for (int n = 0; n < 4; ++n) {
        if (text.compare(k, 4, kNames[n]) == 0) code = 17 + n, length = 4;
      }
    }
    if (code == 0) return "?";
    typed += std::to_string(code) + " ";
    k += length;
  }
  return typed + "24";
}

bool hasXAfterAnOperator(const std::string& text) {
  for (std::size_t k = 1; k + 3 <= text.size(); ++k) {
    if (isOperator(text[k - 1]) && text.compare(k, 3, "(x)") == 0) return true;
  }
  return false;
}

// Every random function is one that a user could type: the entry loop takes
// it back element by element without a single refusal. The functions vary,
// reach the length limit, and many depend on x, also behind an operator.
TEST(RandomFunction, GivesFunctionsTheEntryLoopAccepts) {
  std::set<std::string> distinct;
  std::size_t longest = 0;
  int withX = 0;
  int withXAfterAnOperator = 0;
  for (std::uint64_t seed = 0; seed < 2000; ++seed) {
    char built[kTextSize];
    int length = -1;
    ASSERT_EQ(randomFunction(seed, built, length), 0) << seed;
    const std::string text(built, length);
    ASSERT_GE(length, 1);

    ScriptedConsole console(codesTyping(text), 0);  // any key wait would end the script
    FunctionEntry s;
    ASSERT_NO_THROW(entryLoop(console, s)) << text;
    ASSERT_EQ(std::string(s.funzione, s.lung), text);

    char again[kTextSize];
    int lungAgain = -1;
    randomFunction(seed, again, lungAgain);
    ASSERT_EQ(std::string(again, lungAgain), text);

    distinct.insert(text);
    longest = std::max(longest, text.size());
    withX += text.find('x') != std::string::npos;
    withXAfterAnOperator += hasXAfterAnOperator(text);
  }
  EXPECT_GT(distinct.size(), 1500u);
  EXPECT_GE(longest, 45u);
  EXPECT_GT(withX, 800);
  EXPECT_GT(withXAfterAnOperator, 400);
}

}  // namespace
