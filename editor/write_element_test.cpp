/*
 * Tests how writeElement behaves when its 50-character buffer is nearly or wholly full. An element
 * that fits must end inside the buffer; one that does not must leave the position and counts as
 * they were and print the message with one key wait.
 */
#include "editor/write_element.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "evaluator/text.h"
#include "testing/scripted_console.h"

namespace {

constexpr int kGuard = 8;
const std::string kNoRoom = "\n\nLa funzione non può superare 50 caratteri. Premere ENTER[KEY]";

// A text of the given length ending in '+', so that every element could
// follow it but for the room left; a guard zone lies behind the 50 characters.
struct Filled {
  char text[kTextSize + kGuard];
  int length;
  int open = 0;
  int close = 0;
  explicit Filled(int textLength) : length(textLength) {
    std::memset(text, '#', sizeof text);
    blankText(text);
    std::memset(text, '1', textLength - 1);
    text[textLength - 1] = '+';
  }
  // Takes in the blanks and the guard zone as well, so one comparison shows a write anywhere in
  // the array.
  std::string all() const { return std::string(text, sizeof text); }
};

TEST(WriteElementRoom, TextOf48RefusesSenAndAcceptsADigit) {
  Filled t(48);
  const std::string before = t.all();
  ScriptedConsole console("");
  // A copy, since writeElement moves position; t.length keeps the length the text started with.
  int position = t.length;
  EXPECT_EQ(writeElement(console, t.text, position, 17, t.open, t.close), kRefused);
  EXPECT_EQ(t.all(), before);
  EXPECT_EQ(position, 48);
  EXPECT_EQ(t.open, 0);
  EXPECT_EQ(console.output(), kNoRoom);

  EXPECT_EQ(writeElement(console, t.text, position, 1, t.open, t.close), kWritten);
  EXPECT_EQ(position, 48);
  EXPECT_EQ(t.text[48], '1');
  // The one wait belongs to the refused "sen("; the accepted digit adds none.
  EXPECT_EQ(console.keyWaits(), 1);
}

struct RoomCase {
  int length;
  int code;
  bool fits;
};

// GoogleTest finds this function by its name and uses it to print the parameter of a failing case.
void PrintTo(const RoomCase& c, std::ostream* os) {
  *os << "length " << c.length << " code " << c.code;
}

class WriteElementRoomEdge : public testing::TestWithParam<RoomCase> {};

TEST_P(WriteElementRoomEdge, ElementFitsExactlyWhenItsLastCharacterIsPosition49) {
  const RoomCase c = GetParam();
  Filled t(c.length);
  const std::string before = t.all();
  ScriptedConsole console("");
  int position = t.length;
  int result = writeElement(console, t.text, position, c.code, t.open, t.close);
  if (c.fits) {
    EXPECT_EQ(result, kWritten);
    EXPECT_EQ(position, kTextSize - 1);
    EXPECT_EQ(console.output(), "");
  } else {
    EXPECT_EQ(result, kRefused);
    EXPECT_EQ(position, c.length);
    EXPECT_EQ(t.open + t.close, 0);
    EXPECT_EQ(console.output(), kNoRoom);
  }
  EXPECT_EQ(t.all().substr(kTextSize), before.substr(kTextSize));
}

// The first rows pair the last length that fits with the first that does not: code 18, "cos(",
// fills 46 + 4 = 50 places but would need 51 from 47. The last three rows start from a full text,
// with no room even for one character.
INSTANTIATE_TEST_SUITE_P(Boundaries, WriteElementRoomEdge,
                         testing::Values(RoomCase{46, 18, true}, RoomCase{47, 18, false},
                                         RoomCase{47, 23, true}, RoomCase{48, 23, false},
                                         RoomCase{49, 21, true}, RoomCase{50, 21, false},
                                         RoomCase{50, 22, false}, RoomCase{50, 14, false},
                                         RoomCase{50, 10, false}));

TEST(WriteElementRoom, FullTextCanStillBeFinished) {
  char text[kTextSize];
  std::memset(text, '1', kTextSize);
  int position = kTextSize;
  int open = 0;
  int close = 0;
  ScriptedConsole console("");
  // position is 50 here, one past the last index, which Termina allows since it only reads the
  // characters before it.
  EXPECT_EQ(writeElement(console, text, position, kTermina, open, close), kFinished);
  EXPECT_EQ(position, kTextSize);
  EXPECT_EQ(console.output(), "");
}

}  // namespace
