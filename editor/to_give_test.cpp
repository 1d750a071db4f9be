/*
 * Tests toGive at the end of its 50-character buffer, where an element must be written whole or
 * not at all. Filled supplies a text with a known amount of room left, a ScriptedConsole records
 * what is printed, and the tests compare the result, the index and that record.
 */
#include "editor/to_give.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "evaluator/text.h"
#include "testing/scripted_console.h"

namespace {

constexpr int kGuard = 8;
// The output as recorded: the message in UTF-8, then [KEY] where toGive waits for a key.
const std::string kNoRoom = "\n\nLa funzione non può superare 50 caratteri. Premere ENTER[KEY]";

// A text of the given length ending in '+', so that every element could
// follow it but for the room left; a guard zone lies behind the 50 characters.
struct Filled {
  char funz[kTextSize + kGuard];
  int lung;
  int open = 0;
  int close = 0;
  // length must be at least 1, as the last place takes the '+': Filled(48) has 47 digits and the
  // '+' at index 47. The '#' fill covers the whole array, so it has to come first.
  explicit Filled(int length) : lung(length) {
    std::memset(funz, '#', sizeof funz);
    blankText(funz);
    std::memset(funz, '1', length - 1);
    funz[length - 1] = '+';
  }
  std::string all() const { return std::string(funz, sizeof funz); }
};

TEST(ToGiveRoom, TextOf48RefusesSenAndAcceptsADigit) {
  Filled t(48);
  const std::string before = t.all();
  ScriptedConsole console("");
  int i = t.lung;
  EXPECT_EQ(toGive(console, t.funz, i, 17, t.open, t.close), kRefused);
  EXPECT_EQ(t.all(), before);
  EXPECT_EQ(i, 48);
  EXPECT_EQ(t.open, 0);
  EXPECT_EQ(console.output(), kNoRoom);

  EXPECT_EQ(toGive(console, t.funz, i, 1, t.open, t.close), kWritten);
  // toGive leaves i on the last character written, not behind it: 48 + 1 - 1.
  EXPECT_EQ(i, 48);
  EXPECT_EQ(t.funz[48], '1');
  EXPECT_EQ(console.keyWaits(), 1);
}

struct RoomCase {
  int lung;
  int code;
  bool fits;
};

void PrintTo(const RoomCase& c, std::ostream* os) {
  *os << "lung " << c.lung << " code " << c.code;
}

class ToGiveRoomEdge : public testing::TestWithParam<RoomCase> {};

TEST_P(ToGiveRoomEdge, ElementFitsExactlyWhenItsLastCharacterIsPosition49) {
  const RoomCase c = GetParam();
  Filled t(c.lung);
  const std::string before = t.all();
  ScriptedConsole console("");
  int i = t.lung;
  int result = toGive(console, t.funz, i, c.code, t.open, t.close);
  if (c.fits) {
    EXPECT_EQ(result, kWritten);
    // Holds because each fitting row ends exactly at the limit, such as 46 + 4 = 50; a row with
    // room to spare would fail here.
    EXPECT_EQ(i, kTextSize - 1);
    EXPECT_EQ(console.output(), "");
  } else {
    EXPECT_EQ(result, kRefused);
    EXPECT_EQ(i, c.lung);
    EXPECT_EQ(t.open + t.close, 0);
    EXPECT_EQ(console.output(), kNoRoom);
  }
  EXPECT_EQ(t.all().substr(kTextSize), before.substr(kTextSize));
}

INSTANTIATE_TEST_SUITE_P(Boundaries, ToGiveRoomEdge,
                         testing::Values(RoomCase{46, 18, true}, RoomCase{47, 18, false},
                                         RoomCase{47, 23, true}, RoomCase{48, 23, false},
                                         RoomCase{49, 21, true}, RoomCase{50, 21, false},
                                         RoomCase{50, 22, false}, RoomCase{50, 14, false},
                                         RoomCase{50, 10, false}));

// Termina writes no characters and is handled before the room check, so i may equal kTextSize.
TEST(ToGiveRoom, FullTextCanStillBeFinished) {
  char funz[kTextSize];
  std::memset(funz, '1', kTextSize);
  int i = kTextSize;
  int open = 0;
  int close = 0;
  ScriptedConsole console("");
  EXPECT_EQ(toGive(console, funz, i, kTermina, open, close), kFinished);
  EXPECT_EQ(i, kTextSize);
  EXPECT_EQ(console.output(), "");
}

}  // namespace
