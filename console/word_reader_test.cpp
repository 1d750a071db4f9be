/*
 * Runs readWordFrom over in-memory text and checks how words are split, what stays unread, and
 * which words come back empty. Most tests go through words(), which reads until the input ends and
 * also watches for writes past the buffer.
 */
#include "console/word_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"

namespace {

class Bytes : public ByteSource {
 public:
  explicit Bytes(std::string text) : text_(std::move(text)) {}
  int peek() override {
    // Without the cast, byte 0xFF would become -1 where char is signed and look like the end of
    // input.
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1;
  }
  void advance() override { ++at_; }
  std::size_t at() const { return at_; }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

// Every word of text, as readWordFrom stores it.
std::vector<std::string> words(const std::string& text) {
  Bytes source(text);
  std::vector<std::string> result;
  char input[kInputSize + 8];
  // The 8 bytes beyond kInputSize are a guard: the first must still be 'G' after each word.
  std::string(sizeof input, 'G').copy(input, sizeof input);
  while (readWordFrom(source, input)) {
    result.emplace_back(input);
    EXPECT_EQ(input[kInputSize], 'G') << "wrote beyond the word buffer";
  }
  return result;
}

}  // namespace

TEST(ReadWordFrom, SplitsOnEveryKindOfWhiteSpace) {
  EXPECT_EQ(words(" 7 1\n\t2\r\n3\v4\f5  "),
            (std::vector<std::string>{"7", "1", "2", "3", "4", "5"}));
  EXPECT_EQ(words(""), std::vector<std::string>{});
  EXPECT_EQ(words(" \n\t "), std::vector<std::string>{});
  EXPECT_EQ(words("last"), std::vector<std::string>{"last"});
}

TEST(ReadWordFrom, LeavesTheEndingWhiteSpaceUnread) {
  Bytes source("12 34");
  char input[kInputSize];
  ASSERT_TRUE(readWordFrom(source, input));
  EXPECT_STREQ(input, "12");
  EXPECT_EQ(source.at(), 2u);
}

TEST(ReadWordFrom, TooLongWordsAreConsumedWholeAndEmpty) {
  // 49 bytes and the NUL just fill the buffer; with 50 the word is emptied.
  std::string fits(49, '1');
  std::string tooLong(50, '1');
  std::string huge(100000, '9');
  EXPECT_EQ(words(fits + " 2"), (std::vector<std::string>{fits, "2"}));
  EXPECT_EQ(words(tooLong + " 2"), (std::vector<std::string>{"", "2"}));
  EXPECT_EQ(words(huge + "\n3"), (std::vector<std::string>{"", "3"}));
}

TEST(ReadWordFrom, ControlBytesMakeTheWordEmpty) {
  // The length 6 keeps the embedded NUL, and the split literal stops \0 from absorbing the 3 as an
  // octal digit.
  EXPECT_EQ(words(std::string("12\0" "3 4", 6)), (std::vector<std::string>{"", "4"}));
  EXPECT_EQ(words("1\x01" " 2\x1b[A 3"), (std::vector<std::string>{"", "", "3"}));
  // Bytes above 127 are ordinary characters of a word.
  EXPECT_EQ(words("\xc3\xa8 \xff"), (std::vector<std::string>{"\xc3\xa8", "\xff"}));
}
