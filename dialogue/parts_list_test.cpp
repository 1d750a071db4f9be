/*
 * Checks readPartsList on lists it accepts, on lists with a bad entry and at the limit of its
 * room. The tests go through read, which copies the filled part of the fixed arrays into vectors,
 * so that a case can be compared with a plain list of expected words and values.
 */
#include "dialogue/parts_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/value_check.h"

namespace {

struct Read {
  int status;
  std::vector<std::string> words;
  std::vector<long long> values;
  PartsRefusal refused;
};

Read read(const std::string& text) {
  PartsList list;
  Read r;
  r.status = readPartsList(text.c_str(), list, r.refused);
  // Only the first list.count entries are copied, so after a refusal words holds just the entries
  // before the bad one.
  for (int k = 0; k < list.count; ++k) {
    r.words.emplace_back(list.word[k]);
    r.values.push_back(list.value[k]);
  }
  return r;
}

}  // namespace

TEST(PartsList, AcceptsWhatTheDialogueAccepts) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
    std::vector<long long> values;
  };
  const Case cases[] = {
      {"4", {"4"}, {4}},
      {"10,100,1000,10000000", {"10", "100", "1000", "10000000"}, {10, 100, 1000, 10000000}},
      // Signed and pointed whole numbers are valid answers of the dialogue;
      // the word is kept as given.
      {"+4,7.00,+7.", {"+4", "7.00", "+7."}, {4, 7, 7}},
      {" 10 , 100\t", {"10", "100"}, {10, 100}},
      // Beyond float precision, up to the largest number of parts.
      {"16777217,1000000000", {"16777217", "1000000000"}, {16777217, 1000000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Read r = read(c.text);
    EXPECT_EQ(r.status, kPartsRead);
    EXPECT_EQ(r.words, c.words);
    EXPECT_EQ(r.values, c.values);
  }
}

TEST(PartsList, RefusesTheFirstBadEntryTellingWhereItIs) {
  // Offset and length describe the entry without its blanks: in "10,100, abc" the third entry
  // starts at 8, past the blank at 7, and is 3 long. An empty entry has length 0.
  struct Case {
    std::string text;
    int refusal;
    int entry, offset, length;
  };
  const Case cases[] = {
      {"10,0,100", kValueNotPositive, 2, 3, 1},
      {"-3", kValueNotPositive, 1, 0, 2},
      {"0.0,abc", kValueNotPositive, 1, 0, 3},
      {"10,2.5", kValueNotWhole, 2, 3, 3},
      {"0.5", kValueNotWhole, 1, 0, 3},
      {"4,1000000001", kValueTooManyParts, 2, 2, 10},
      {"10,100, abc", kValueNotNumber, 3, 8, 3},
      {"1e3", kValueNotNumber, 1, 0, 3},
      {"10,,100", kValueNotNumber, 2, 3, 0},
      {"10,", kValueNotNumber, 2, 3, 0},
      {"", kValueNotNumber, 1, 0, 0},
      // 49 characters fit a typed word, 50 do not.
      {"5," + std::string(48, '0') + "7", kPartsRead, 0, 0, 0},
      {"5," + std::string(49, '0') + "7", kValueNotNumber, 2, 2, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Read r = read(c.text);
    // In this table kPartsRead in the refusal field marks a text that is read whole; entry, offset
    // and length are then not compared.
    if (c.refusal == kPartsRead) {
      EXPECT_EQ(r.status, kPartsRead);
      continue;
    }
    EXPECT_EQ(r.status, kPartsRefused);
    EXPECT_EQ(r.refused.refusal, c.refusal);
    EXPECT_EQ(r.refused.entry, c.entry);
    EXPECT_EQ(r.refused.offset, c.offset);
    EXPECT_EQ(r.refused.length, c.length);
    EXPECT_EQ(r.words.size(), static_cast<std::size_t>(c.entry - 1));
  }
}

TEST(PartsList, HoldsAtMostItsRoom) {
  // Builds "1,2,...,64", exactly kMostListEntries entries; one more, even a good one such as 7,
  // turns the result into kPartsTooMany.
  std::string full = "1";
  for (int k = 1; k < kMostListEntries; ++k) {
    full += ',';
    full += std::to_string(k + 1);
  }
  EXPECT_EQ(read(full).status, kPartsRead);
  EXPECT_EQ(read(full).words.size(), static_cast<std::size_t>(kMostListEntries));
  EXPECT_EQ(read(full + ",7").status, kPartsTooMany);
}
