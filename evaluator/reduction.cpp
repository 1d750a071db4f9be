#include "evaluator/reduction.h"

#include <cmath>

#include "base/characters.h"
#include "evaluator/arithmetic.h"
#include "evaluator/group_scan.h"
#include "evaluator/number_text.h"
#include "evaluator/text.h"

namespace {

bool startsNumber(char c) { return isDigit(c) || c == '.'; }

int nameLength(int arg) { return arg == kLn ? 2 : 3; }

}  // namespace

bool evaluateStudio(const char* studio, int lSt, float x, float& accum) {
  int i = 0;
  while (i < lSt) {
    const char c = studio[i];
    int j = i + 1;
    if (c == ' ' || c == '\0') {
      break;  // the end of the text
    } else if (isOperator(c)) {
      const double n = Cifra(studio, i + 1, j);
      accum = operate(c, accum, n);
    } else if (startsNumber(c)) {
      accum = static_cast<float>(Cifra(studio, i, j));  // the number replaces the running value
    } else if (c == 'x') {
      accum = x;
    }
    // Anything else, the filler of a value field above all, is stepped over.
    if (!std::isfinite(accum)) return false;
    i = j;
  }
  return true;
}

void f5funz(char* funzione, float accum, int op, int cl, int& lung) {
  char copy[kWorkSize];
  char num[kWorkSize];
  azzVet(copy, kWorkSize);
  azzVet(num, kWorkSize);
  trasNS(num, static_cast<double>(accum));

  const int saved = lung - 1 - cl > 0 ? lung - 1 - cl : 0;
  for (int k = 0; k < saved; ++k) copy[k] = funzione[cl + 1 + k];
  for (int k = 0; k < kFieldWidth; ++k) funzione[op + k] = num[k];
  for (int k = 0; k < saved; ++k) funzione[op + kFieldWidth + k] = copy[k];
  lung = op + kFieldWidth + saved;
}

int newton(int& err, char* funz, int& lung, float x, int& ok) {
  char funzione[kWorkSize];
  char studio[kWorkSize];
  float accum = 0;
  int iOp = 0;
  int iCl = 0;
  int lSt = 0;

  copyVet(funz, funzione, lung);
  azzVet(studio, kWorkSize);

  int LVL = detLVL(funzione, lung);
  iOp = IndiceOpen(funzione, LVL, lung);
  if (LVL > 0) {
    iCl = IndiceClose(funzione, iOp, lung);
    creaStu(studio, lSt, iOp, iCl, funzione);
  } else {
    copyVet(funzione, studio, lung);  // the whole text is the stretch to replace
    lSt = lung;
    iCl = lung - 1;
  }

  if (!evaluateStudio(studio, lSt, x, accum)) err = 1;

  const int arg = contrArg(iOp, funzione);
  if (arg != kNoName) {
    if (!applyFunction(arg, accum)) err = 1;
    iOp -= nameLength(arg);
  }

  const int saved = lung - 1 - iCl > 0 ? lung - 1 - iCl : 0;
  // Never the case for a text from the editor: a name cut off at the start
  // of the buffer, or a text grown beyond its buffer.
  if (iOp < 0 || iOp + kFieldWidth + saved > kLongestText) err = 1;

  if (err != 1) {
    f5funz(funzione, accum, iOp, iCl, lung);
    copyVet(funzione, funz, lung);
  }

  LVL = detLVL(funzione, lung);
  if (ok != 1 && LVL == 0) {
    LVL = 1;
    ++ok;
  }
  return LVL;
}
