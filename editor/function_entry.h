#pragma once

#include "console/console.h"
#include "evaluator/text.h"

// The function as the editor builds it: the expression text funzione and its
// length lung, and the counts of '(' and ')' in it, which the editor keeps
// equal to the text's contents. Blank and empty at construction.
struct FunctionEntry {
  char funzione[kTextSize];
  int lung = 0;
  int ParOpen = 0;
  int ParClos = 0;

  FunctionEntry() { blankText(funzione); }
};

// Blanks the text and sets the length and the counts to 0, for a new entry.
void clearEntry(FunctionEntry& entry);

// Writes the text, funzione[0..lung-1], one character at a time.
void writeFunction(Console& console, const FunctionEntry& entry);
