#include "evaluator/number_text.h"

#include <charconv>

#include "base/characters.h"
#include "base/number_reading.h"
#include "evaluator/text.h"

namespace {

bool continuesNumberText(char c) { return isDigit(c) || c == '.'; }

// Only the exponent an exponent field carries: 'e', a sign, two digits.
bool isFieldExponent(const char* studio, int p) {
  return p + 3 < kWorkSize && studio[p] == 'e' && (studio[p + 1] == '+' || studio[p + 1] == '-') &&
         isDigit(studio[p + 2]) && isDigit(studio[p + 3]);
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

double Cifra(const char* studio, int inizio, int& aus) {
  // One position more than the work buffer, so the copied text always has a
  // blank behind it that ends the reading, and a NUL at the very end: a text
  // opened by a blank is all blanks, which the reading skips as leading space.
  char servizio[kWorkSize + 2];
  azzVet(servizio, kWorkSize + 1);
  servizio[kWorkSize + 1] = '\0';

  int p = inizio;
  int s = 0;
  servizio[s++] = studio[p++];
  while (p < kWorkSize && continuesNumberText(studio[p])) servizio[s++] = studio[p++];
  if (isFieldExponent(studio, p)) {
    for (int k = 0; k < 4; ++k) servizio[s++] = studio[p++];
  }
  aus = p;

  double ris = static_cast<double>(readDecimal(servizio));
  return ris;
}

void trasNS(char* studio, double num) {
  char buffer[50];  // "%.9g" of a double needs at most 16 characters
  char* end = std::to_chars(buffer, buffer + sizeof buffer, num, std::chars_format::general, 9).ptr;
  int length = static_cast<int>(end - buffer);
  if (!isPlainFieldText(buffer, length)) {
    const int precision = num < 0 ? 2 : 3;  // the sign takes one mantissa digit's place
    end = std::to_chars(buffer, buffer + sizeof buffer, num, std::chars_format::scientific, precision).ptr;
    length = static_cast<int>(end - buffer);
  }
  for (int k = 0; k < kFieldWidth; ++k) studio[k] = k < length ? buffer[k] : kFiller;
}
