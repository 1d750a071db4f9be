#include "dialogue/parts_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Read {
  int status;
  std::vector<std::string> words;
  std::vector<long double> values;
  std::string problem;
};

Read read(const std::string& text) {
  PartsList list;
  char problem[kPartsProblemSize];
  Read r;
  r.status = readPartsList(text.c_str(), list, problem);
  for (int k = 0; k < list.count; ++k) {
    r.words.emplace_back(list.word[k]);
    r.values.push_back(list.value[k]);
  }
  r.problem = problem;
  return r;
}

}  // namespace

TEST(PartsList, AcceptsWhatTheDialogueAccepts) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
    std::vector<long double> values;
  };
  const Case cases[] = {
      {"4", {"4"}, {4}},
      {"10,100,1000,10000000", {"10", "100", "1000", "10000000"}, {10, 100, 1000, 10000000}},
      // Fractional and signed numbers of parts are valid answers of the
      // dialogue; the word is kept as given.
      {"2.5,+4,0.5", {"2.5", "+4", "0.5"}, {2.5L, 4, 0.5L}},
      {" 10 , 100\t", {"10", "100"}, {10, 100}},
      // Beyond float precision: the value stays exact.
      {"16777217", {"16777217"}, {16777217}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Read r = read(c.text);
    EXPECT_EQ(r.status, kPartsRead);
    EXPECT_EQ(r.words, c.words);
    EXPECT_EQ(r.values, c.values);
    EXPECT_EQ(r.problem, "");
  }
}

TEST(PartsList, RefusesTheFirstBadEntryNamingIt) {
  struct Case {
    const char* text;
    int status;
    const char* problem;
    int before;  // entries read before the refused one
  };
  const Case cases[] = {
      {"10,0,100", kPartsNotAboveZero, "elenco di -n, voce 2 '0': b deve essere maggiore di 0", 1},
      {"-3", kPartsNotAboveZero, "elenco di -n, voce 1 '-3': b deve essere maggiore di 0", 0},
      {"0.0,abc", kPartsNotAboveZero, "elenco di -n, voce 1 '0.0': b deve essere maggiore di 0",
       0},
      {"10,100,abc", kPartsNotANumber, "elenco di -n, voce 3 'abc': non è un numero", 2},
      {"1e3", kPartsNotANumber, "elenco di -n, voce 1 '1e3': non è un numero", 0},
      {"10,,100", kPartsEmpty, "elenco di -n, voce 2 '': manca il numero", 1},
      {"10,", kPartsEmpty, "elenco di -n, voce 2 '': manca il numero", 1},
      {"", kPartsEmpty, "elenco di -n, voce 1 '': manca il numero", 0},
      {"5,12345678901234567890123456789012345678901234567890", kPartsTooLong,
       "elenco di -n, voce 2 '123456789012345678901234...': troppo lungo", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Read r = read(c.text);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.problem, c.problem);
    EXPECT_EQ(r.words.size(), static_cast<std::size_t>(c.before));
  }
}

TEST(PartsList, HoldsAtMostItsRoom) {
  std::string full = "1";
  for (int k = 1; k < kMostParts; ++k) {
    full += ',';
    full += std::to_string(k + 1);
  }
  EXPECT_EQ(read(full).status, kPartsRead);
  EXPECT_EQ(read(full).words.size(), static_cast<std::size_t>(kMostParts));
  const Read over = read(full + ",7");
  EXPECT_EQ(over.status, kPartsTooMany);
  EXPECT_EQ(over.problem, "al massimo 64 numeri di parti in un elenco");
}
