#pragma once

// A list of numbers of parts, as given to -n: entries separated by commas
// ("10,100,1000,10000000"), each one a word that the dialogue's own question
// for the number of parts would accept (a plain decimal number above 0; 2.5
// is a valid number of parts). The list is read whole before anything is
// computed, so a refused entry stops the program before the first row.

constexpr int kMostParts = 64;     // entries in one list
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
constexpr int kPartsNotANumber = 1;  // an entry the typed-number check refuses
constexpr int kPartsNotAboveZero = 2;
constexpr int kPartsEmpty = 3;       // nothing between two commas, or at an end
constexpr int kPartsTooLong = 4;     // an entry longer than 49 characters
constexpr int kPartsTooMany = 5;     // more than kMostParts entries

constexpr int kPartsProblemSize = 160;

// Reads the NUL-terminated text into list. On a refusal, gives its code and
// writes into problem (kPartsProblemSize bytes) one Italian line naming the
// entry and what is wrong with it; list then holds the entries before it.
int readPartsList(const char* text, PartsList& list, char* problem);
