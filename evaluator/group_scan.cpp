/*
 * Each result feeds the next scan: the depth from detLVL picks the '(' in IndiceOpen, whose index
 * then guides IndiceClose, creaStu and contrArg.
 */
#include "evaluator/group_scan.h"

int detLVL(const char* studio, int lung) {
  int depth = 0;
  int max = 0;
  for (int i = 0; i < lung; ++i) {
    if (studio[i] == ')') --depth;
    if (studio[i] == '(') ++depth;
    if (depth > max) max = depth;
  }
  return max;
}

int IndiceOpen(const char* funz, int max, int lung) {
  int depth = 0;
  for (int i = 0; i < lung; ++i) {
    if (funz[i] == '(') {
      ++depth;
      if (depth == max) return i;
    } else if (funz[i] == ')') {
      --depth;
    }
  }
  // 0 is also a valid index, so only a max above 0 taken from detLVL rules out "not found".
  return 0;
}

int IndiceClose(const char* funzione, int indOpen, int lung) {
  // The first ')' matches only because a deepest group holds no inner '('.
  for (int i = indOpen; i < lung; ++i) {
    if (funzione[i] == ')') return i;
  }
  return 0;
}

void creaStu(char* studio, int& l, int iOp, int iCl, const char* funzione) {
  // Keeps l from going negative: iOp 3 with iCl 2 would give -2.
  l = iCl > iOp + 1 ? iCl - iOp - 1 : 0;
  for (int k = 0; k < l; ++k) studio[k] = funzione[iOp + 1 + k];
}

int contrArg(int iOp, const char* funzione) {
  if (iOp < 2) return kNoName;  // no room for a name
  char last = funzione[iOp - 1];
  if (last == 'n') {
    char before = funzione[iOp - 2];
    if (before == 'l') return kLn;
    if (before == 'a') return kTan;
    if (before == 'e') return kSen;
    return kNoName;
  }
  if (last == 's') return kCos;
  if (last == 'd') return kRad;
  return kNoName;
}
