#pragma once

// Scans that locate the group a reduction pass works on. Each reads the first
// lung characters of a text (a working copy of the expression text) and
// changes nothing.

// Function codes of the name written before a group's '('.
constexpr int kNoName = 0;
constexpr int kLn = 1;
constexpr int kTan = 2;
constexpr int kSen = 3;
constexpr int kCos = 4;
constexpr int kRad = 5;

// The deepest nesting level reached over positions 0 to lung-1 (each '(' one
// deeper, counted at the '(' itself); 0 when the text has no parenthesis.
int detLVL(const char* studio, int lung);

// Index of the first '(' at which the depth reaches max: the '(' of the
// leftmost group at that level. 0 when none does, which is the answer for max 0.
int IndiceOpen(const char* funz, int max, int lung);

// Index of the first ')' from indOpen to lung-1; 0 when there is none.
int IndiceClose(const char* funzione, int indOpen, int lung);

// Copies funzione[iOp+1 .. iCl-1], the inside of a group, to studio[0] on and
// sets l to its length (0 when iCl is not beyond iOp+1). studio from l on is
// left alone: the caller blanks it beforehand.
void creaStu(char* studio, int& l, int iOp, int iCl, const char* funzione);

// The function code of the name before the '(' at iOp. Only the name's last
// letter is looked at, and for the names ending in 'n' the one before it;
// elsewhere in a text letters stand only for x.
int contrArg(int iOp, const char* funzione);
