#include "dialogue/value_check.h"

#include <cmath>
#include <cstring>

#include "console/number_check.h"
#include "base/number_reading.h"

namespace {

int checkNumber(const char* word, long double& value) {
  if (!isPlainNumber(word)) return kValueNotNumber;
  value = readDecimal(word);
  return kValueAccepted;
}

}  // namespace

int checkFloatValue(const char* word, long double& value) {
  if (checkNumber(word, value) != kValueAccepted) return kValueNotNumber;
  // 1e39 is finite as a long double but has no finite float.
  return std::isfinite(static_cast<float>(value)) ? kValueAccepted : kValueBeyondFloat;
}

int checkUpperBound(const char* word, float a, long double& value) {
  const int check = checkFloatValue(word, value);
  if (check != kValueAccepted) return check;
  // A b of 0.1 is refused when a is 0.1f, which is slightly larger.
  return value > a ? kValueAccepted : kValueNotAboveA;
}

namespace {

// Whether the digits after the word's point, if any, are all zeros. Checked
// on the text: its decimal value is rounded to 64 bits, which would make
// 4.00000000000000000001 a whole number.
bool isWholeNumber(const char* word) {
  const char* point = std::strchr(word, '.');
  if (point == nullptr) return true;
  for (const char* c = point + 1; *c != '\0'; ++c)
    if (*c != '0') return false;
  return true;
}

}  // namespace

int checkNumberOfParts(const char* word, long long& parts) {
  long double value = 0;
  if (checkNumber(word, value) != kValueAccepted) return kValueNotNumber;
  if (!(value > 0)) return kValueNotPositive;
  if (!isWholeNumber(word)) return kValueNotWhole;
  // Whole numbers up to kMostParts are exact in long double; a larger one
  // cannot round down to it.
  if (value > kMostParts) return kValueTooManyParts;
  parts = static_cast<long long>(value);
  return kValueAccepted;
}

const char* valueRefusalMessage(int refusal) {
  switch (refusal) {
    case kValueBeyondFloat:
      return "\nValore fuori dall'intervallo consentito";
    case kValueNotAboveA:
      return "\nb deve essere maggiore di a";
    case kValueNotPositive:
      return "\nIl numero di parti deve essere maggiore di 0";
    case kValueNotWhole:
      return "\nIl numero di parti deve essere un numero intero";
    case kValueTooManyParts:
      return "\nIl numero di parti non pu\x95 superare 1000000000";
    default:
      return "";
  }
}
