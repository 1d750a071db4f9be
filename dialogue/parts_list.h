#pragma once

// A list of numbers of parts, as given to -n: entries separated by commas
// ("10,100,1000,10000000"), each one a word that the dialogue's own question
// for the number of parts would accept (a plain decimal number above 0; 2.5
// is a valid number of parts). The list is read whole before anything is
// computed, so a refused entry stops the program before the first row.

constexpr int kMostParts = 64;      // entries in one list
constexpr int kPartsWordSize = 50;  // an entry: up to 49 characters and its NUL

struct PartsList {
  int count = 0;
  // Each entry as given, NUL-terminated; the rows show it so, because the
  // step is computed from its exact decimal value, which no float may hold.
  char word[kMostParts][kPartsWordSize] = {};
  // Its decimal value, unrounded (64-bit significand), as the step needs it.
  long double value[kMostParts] = {};
};

// Results of readPartsList.
constexpr int kPartsRead = 0;
constexpr int kPartsRefused = 1;  // an entry the check of the number of parts refuses
constexpr int kPartsTooMany = 2;  // more than kMostParts entries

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
