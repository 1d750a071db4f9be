/*
 * Feeds one scripted word per case to a question with answers 1 to 3, then compares the result,
 * the exact output, in which [KEY] marks a key wait, and the number of words read.
 */
#include "console/choice.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/scripted_console.h"

namespace {

TEST(ReadChoice, GivesTheNumberOrSaysWhyNot) {
  struct Case {
    const char* word;
    int choice;
    std::string shown;
  };
  const Case cases[] = {
      {"1", 1, ""},
      {"3.9", 3, ""},  // the integer value of a number that passes the check
      {"+2", 2, ""},
      {"abc", kNoChoice, "Valore non valido"},
      {"3.", kNoChoice, "Valore non valido"},
      {"0", kNoChoice, "Valore non supportato[KEY]"},
      {"4", kNoChoice, "Valore non supportato[KEY]"},
      {"-0", kNoChoice, "Valore non supportato[KEY]"},
      {"99999999999", kNoChoice, "Valore non supportato[KEY]"},
  };
  for (const Case& c : cases) {
    ScriptedConsole console(c.word);
    EXPECT_EQ(readChoice(console, 1, 3), c.choice) << c.word;
    EXPECT_EQ(console.output(), c.shown) << c.word;
    // A refused word must not make the function read another: asking again is left to the caller.
    EXPECT_EQ(console.wordsRead(), 1) << c.word;
  }
}

}  // namespace
