/*
 * Checks the recording, with its markers and counters, and that words and key presses run out
 * independently, each ending in ScriptEnded.
 */
#include "testing/scripted_console.h"

#include <gtest/gtest.h>

TEST(ScriptedConsole, RecordsUtf8TextWithMarkers) {
  ScriptedConsole console("");
  console.writeText("Men\x97 ");
  console.clearScreen();
  console.writeText("pi\xF9 \x85\x8A\x95");
  console.writeChar('x');
  console.waitKey();
  // 0.0078125 has seven decimals; the recording shows it rounded to six, 0.007813.
  console.writeFloat(0.0078125f);
  console.writeInt(-12);
  EXPECT_EQ(console.output(), "Menù [CLS]pi∙ àèòx[KEY]0.007813-12");
  EXPECT_EQ(console.screen(), "pi∙ àèòx[KEY]0.007813-12");
  EXPECT_EQ(console.keyWaits(), 1);
  EXPECT_EQ(console.clears(), 1);
}

TEST(ScriptedConsole, ReadsWordsAndEndsWhenTheScriptIsUsedUp) {
  // Two words and one key press: the third read and the second wait must throw.
  ScriptedConsole console("7 1\n", 1);
  char input[kInputSize];
  console.readWord(input);
  EXPECT_STREQ(input, "7");
  console.waitKey();  // a key wait leaves the typed line alone
  console.readWord(input);
  EXPECT_STREQ(input, "1");
  EXPECT_THROW(console.readWord(input), ScriptEnded);
  EXPECT_THROW(console.waitKey(), ScriptEnded);
}
