/*
 * Narrows a text down to one group by counting parentheses from the left. The results chain: the
 * level picks the '(', whose index is the start for finding the ')', the inside and the name.
 * Nothing is kept between calls, so the caller passes each result on.
 */
#include "evaluator/group_scan.h"

int deepestLevel(const char* text, int length) {
  int depth = 0;
  int deepest = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] == ')') --depth;
    if (text[i] == '(') ++depth;
    if (depth > deepest) deepest = depth;
  }
  return deepest;
}

int openOfDeepestGroup(const char* text, int level, int length) {
  int depth = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] == '(') {
      ++depth;
      if (depth == level) return i;
    } else if (text[i] == ')') {
      --depth;
    }
  }
  return 0;
}

int closeOfGroup(const char* text, int open, int length) {
  for (int i = open; i < length; ++i) {
    // Matches open only if no group lies inside: in "((x))", open 0 would give 3, not 4.
    if (text[i] == ')') return i;
  }
  return 0;
}

void copyGroupInside(char* inside, int& insideLength, int open, int close, const char* text) {
  insideLength = close > open + 1 ? close - open - 1 : 0;
  for (int k = 0; k < insideLength; ++k) inside[k] = text[open + 1 + k];
}

int functionBefore(int open, const char* text) {
  // Also keeps the read of text[open - 2] in range.
  if (open < 2) return kNoName;  // no room for a name
  char last = text[open - 1];
  if (last == 'n') {
    char before = text[open - 2];
    if (before == 'l') return kLn;
    if (before == 'a') return kTan;
    if (before == 'e') return kSen;
    return kNoName;
  }
  if (last == 's') return kCos;
  if (last == 'd') return kRad;
  return kNoName;
}
