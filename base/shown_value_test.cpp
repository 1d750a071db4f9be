#include "base/shown_value.h"

#include <gtest/gtest.h>

#include <string>

// Every value a message echoes: printable UTF-8 as it is, everything else
// escaped, so that no value can move the cursor, retitle the terminal or
// turn the text round.
TEST(ShownValue, EscapesWhatATerminalWouldNotSimplyShow) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"sen(x)+2", "sen(x)+2"},
      {"città è però", "città è però"},
      {"\x1b[31mX", "\\x1B[31mX"},               // ESC
      {"1,\x1b]0;t\a", "1,\\x1B]0;t\\x07"},       // a title sequence and BEL
      {"a\tb\nc", "a\\x09b\\x0Ac"},
      {"\x7f", "\\x7F"},
      {"\xff", "\\xFF"},                           // no UTF-8 at all
      {"\xc0\x80", "\\xC0\\x80"},                  // an overlong NUL
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},         // a surrogate
      {"ab\xe2\x80", "ab\\xE2\\x80"},              // cut short
      {"\xc2\x9b", "\\u009B"},                     // C1 control sequence introducer
      {"\xe2\x80\xae" "abc", "\\u202Eabc"},        // right-to-left override
      {"\xe2\x81\xa6", "\\u2066"},                 // left-to-right isolate
      {"\xe2\x80\x8b", "\\u200B"},                 // zero width space
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},    // a printable character beyond the first plane
  };
  for (const Case& c : cases) EXPECT_EQ(shownValue(c.text), c.shown) << c.shown;
}

TEST(ShownValue, CutsALongValueWithAnEllipsis) {
  EXPECT_EQ(shownValue(std::string(5000, '9')), std::string(kMostShownCharacters, '9') + "…");
  EXPECT_EQ(shownValue(std::string(kMostShownCharacters, '9')), std::string(kMostShownCharacters, '9'));
  std::string accented;
  for (int k = 0; k < 100; ++k) accented += "è";
  std::string expected;
  for (int k = 0; k < 10; ++k) expected += "è";
  EXPECT_EQ(shownValue(accented, 10), expected + "…");
}
