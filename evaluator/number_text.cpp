#include "evaluator/number_text.h"

#include <charconv>

#include "base/characters.h"
#include "base/number_reading.h"
#include "evaluator/text.h"

namespace {

bool continuesNumberText(char c) { return isDigit(c) || c == '.'; }

// Only the exponent an exponent field carries: 'e', a sign, two digits.
bool isFieldExponent(const char* work, int p) {
  return p + 3 < kWorkSize && work[p] == 'e' && (work[p + 1] == '+' || work[p + 1] == '-') &&
         isDigit(work[p + 2]) && isDigit(work[p + 3]);
}

// A "%.9g" text the cut plain field stands for: no exponent, and the sign and
// every digit before the point within the field.
bool isPlainFieldText(const char* text, int length) {
  int beforePoint = length;
  for (int k = 0; k < length; ++k) {
    if (text[k] == 'e') return false;
    if (text[k] == '.' && beforePoint == length) beforePoint = k;
  }
  return beforePoint <= kFieldWidth;
}

}  // namespace

double readNumberAt(const char* work, int start, int& behind) {
  // One position more than the work buffer, so the copied text always has a
  // blank behind it that ends the reading, and a NUL at the very end: a text
  // opened by a blank is all blanks, which the reading skips as leading space.
  char number[kWorkSize + 2];
  blankText(number, kWorkSize + 1);
  number[kWorkSize + 1] = '\0';

  int p = start;
  int n = 0;
  number[n++] = work[p++];
  while (p < kWorkSize && continuesNumberText(work[p])) number[n++] = work[p++];
  if (isFieldExponent(work, p)) {
    for (int k = 0; k < 4; ++k) number[n++] = work[p++];
  }
  behind = p;

  return static_cast<double>(readDecimal(number));
}

void writeValueField(char* field, double value) {
  char buffer[50];  // "%.9g" of a double needs at most 16 characters
  char* end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9).ptr;
  int length = static_cast<int>(end - buffer);
  if (!isPlainFieldText(buffer, length)) {
    const int precision = value < 0 ? 2 : 3;  // the sign takes one mantissa digit's place
    end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                        precision)
              .ptr;
    length = static_cast<int>(end - buffer);
  }
  for (int k = 0; k < kFieldWidth; ++k) field[k] = k < length ? buffer[k] : kFiller;
}
