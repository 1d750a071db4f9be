#pragma once

// A list of numbers of parts, as given to -n: entries separated by commas
// ("10,100,1000,10000000"), each one a word that the dialogue's own question
// for the number of parts would accept (a whole number from 1 to
// 1000000000). The list is read whole before anything is
// computed, so a refused entry stops the program before the first row.

constexpr int kMostListEntries = 64;  // entries in one list
constexpr int kPartsWordSize = 50;  // an entry: up to 49 characters and its NUL

struct PartsList {
  int count = 0;
  // Each entry as given, NUL-terminated; the rows show it so ("+7.").
  char word[kMostListEntries][kPartsWordSize] = {};
  // Its value, a whole number of parts.
  long long value[kMostListEntries] = {};
};

// Results of readPartsList.
constexpr int kPartsRead = 0;
constexpr int kPartsRefused = 1;  // an entry the check of the number of parts refuses
constexpr int kPartsTooMany = 2;  // more than kMostListEntries entries

// Where readPartsList stopped: the refused entry (counting from 1), where it
// stands in the text, and the refusal of value_check.h. An entry that does
// not fit a typed word's buffer is refused as the dialogue refuses the
// empty word it would read, as kValueNotNumber; so is an empty entry.
struct PartsRefusal {
  int entry = 0;
  int offset = 0;
  int length = 0;
  int refusal = 0;
};

// Reads the NUL-terminated text into list; blanks around an entry are no
// part of it. On kPartsRefused, refused tells which entry and why, and list
// holds the entries before it.
int readPartsList(const char* text, PartsList& list, PartsRefusal& refused);
