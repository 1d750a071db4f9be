#pragma once

// Scans that locate the group a reduction pass works on. Each reads the first
// length characters of a text (a working copy of the expression text) and
// changes nothing.

// Function codes of the name written before a group's '('.
constexpr int kNoName = 0;
constexpr int kLn = 1;
constexpr int kTan = 2;
constexpr int kSen = 3;
constexpr int kCos = 4;
constexpr int kRad = 5;

// The deepest nesting level reached over positions 0 to length-1 (each '('
// one deeper, counted at the '(' itself); 0 when the text has no parenthesis.
int deepestLevel(const char* text, int length);

// Index of the first '(' at which the depth reaches level: the '(' of the
// leftmost group at that level. 0 when none does, which is the answer for
// level 0.
int openOfDeepestGroup(const char* text, int level, int length);

// Index of the first ')' from open to length-1; 0 when there is none.
int closeOfGroup(const char* text, int open, int length);

// Copies text[open+1 .. close-1], the inside of a group, to inside[0] on and
// sets insideLength to its length (0 when close is not beyond open+1). inside
// from insideLength on is left alone: the caller blanks it beforehand.
void copyGroupInside(char* inside, int& insideLength, int open, int close, const char* text);

// The function code of the name before the '(' at open. Only the name's last
// letter is looked at, and for the names ending in 'n' the one before it;
// elsewhere in a text letters stand only for x.
int functionBefore(int open, const char* text);
