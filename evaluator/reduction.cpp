#include "evaluator/reduction.h"

#include <cmath>

#include "base/characters.h"
#include "evaluator/arithmetic.h"
#include "evaluator/group_scan.h"
#include "evaluator/number_text.h"
#include "evaluator/text.h"

namespace {

bool startsNumber(char c) { return isDigit(c) || c == '.'; }

int nameLength(int function) { return function == kLn ? 2 : 3; }

}  // namespace

bool evaluateLeftToRight(const char* work, int length, float x, float& running) {
  int i = 0;
  while (i < length) {
    const char c = work[i];
    int next = i + 1;
    if (c == ' ' || c == '\0') {
      break;  // the end of the text
    } else if (isOperator(c)) {
      const double operand = readNumberAt(work, i + 1, next);
      running = operate(c, running, operand);
    } else if (startsNumber(c)) {
      // The number replaces the running value.
      running = static_cast<float>(readNumberAt(work, i, next));
    } else if (c == 'x') {
      running = x;
    }
    // Anything else, the filler of a value field above all, is stepped over.
    if (!std::isfinite(running)) return false;
    i = next;
  }
  return true;
}

void spliceValueField(char* text, float value, int open, int close, int& length) {
  char rest[kWorkSize];
  char field[kWorkSize];
  blankText(rest, kWorkSize);
  blankText(field, kWorkSize);
  writeValueField(field, static_cast<double>(value));

  const int restLength = length - 1 - close > 0 ? length - 1 - close : 0;
  for (int k = 0; k < restLength; ++k) rest[k] = text[close + 1 + k];
  for (int k = 0; k < kFieldWidth; ++k) text[open + k] = field[k];
  for (int k = 0; k < restLength; ++k) text[open + kFieldWidth + k] = rest[k];
  length = open + kFieldWidth + restLength;
}

int reductionPass(bool& failed, char* text, int& length, float x, bool& closingPassAsked) {
  char reduced[kWorkSize];
  char inside[kWorkSize];
  float running = 0;
  int open = 0;
  int close = 0;
  int insideLength = 0;

  copyText(text, reduced, length);
  blankText(inside, kWorkSize);

  int level = deepestLevel(reduced, length);
  open = openOfDeepestGroup(reduced, level, length);
  if (level > 0) {
    close = closeOfGroup(reduced, open, length);
    copyGroupInside(inside, insideLength, open, close, reduced);
  } else {
    copyText(reduced, inside, length);  // the whole text is the stretch to replace
    insideLength = length;
    close = length - 1;
  }

  if (!evaluateLeftToRight(inside, insideLength, x, running)) failed = true;

  const int function = functionBefore(open, reduced);
  if (function != kNoName) {
    if (!applyFunction(function, running)) failed = true;
    open -= nameLength(function);
  }

  const int restLength = length - 1 - close > 0 ? length - 1 - close : 0;
  // Never the case for a text from the editor: a name cut off at the start
  // of the buffer, or a text grown beyond its buffer.
  if (open < 0 || open + kFieldWidth + restLength > kLongestText) failed = true;

  if (!failed) {
    spliceValueField(reduced, running, open, close, length);
    copyText(reduced, text, length);
  }

  level = deepestLevel(reduced, length);
  if (!closingPassAsked && level == 0) {
    level = 1;
    closingPassAsked = true;
  }
  return level;
}
