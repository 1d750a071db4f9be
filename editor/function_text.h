#pragma once

#include "evaluator/text.h"

// f(x) written as text, split into the palette's elements: each digit, 'x',
// '+', '-', '*', '/', '^', the function names with their parenthesis "sen(",
// "cos(", "tan(", "rad(" and "ln(", and the parentheses '(' and ')'. Blanks
// and tabs between elements are skipped; inside an element ("sen (") they are
// not. Only the lower-case spelling the palette writes is an element.

// One element more than the text can ever hold: every element writes at least
// one character, so the element after the fiftieth is surely refused for want
// of room, and nothing after it needs to be looked at.
constexpr int kMostTextElements = kTextSize + 1;

// Results of splitFunctionText.
constexpr int kTextSplit = 0;      // the whole text is elements
constexpr int kTextNoElement = 1;  // a character that starts no element
constexpr int kTextCut = 2;        // kMostTextElements found, more text follows

struct FunctionElements {
  int count = 0;                       // elements found before the split stopped
  int code[kMostTextElements] = {};    // their element codes, 1 to 23
  int column[kMostTextElements] = {};  // where each starts, in characters from 1
  // For kTextNoElement: the character's column, and its bytes in the text (a
  // whole UTF-8 sequence, so that a message can quote it).
  int faultColumn = 0;
  int faultOffset = 0;
  int faultLength = 0;
};

// Splits the NUL-terminated text into element codes in their order. On
// kTextNoElement the elements before the faulty character are in elements,
// so that a caller which enters them in turn reports the first fault in the
// text, whether a rule refuses an element or a character is none.
int splitFunctionText(const char* text, FunctionElements& elements);

// The characters element code (1 to 23) stands for in the text, as above;
// an empty text for any other code.
const char* functionElementText(int code);
