/*
 * Judges a typed word in layers, the number check first, then the float range or the sign, then
 * the comparison with a, and returns the first refusal; a word that is no number leaves value
 * unassigned.
 */
#include "dialogue/value_check.h"

#include <cmath>

#include "console/ctrl.h"
#include "console/number_reading.h"

namespace {

int checkNumber(const char* word, long double& value) {
  if (ctrl(word) != 0) return kValueNotNumber;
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

int checkNumberOfParts(const char* word, long double& parts) {
  if (checkNumber(word, parts) != kValueAccepted) return kValueNotNumber;
  return parts > 0 ? kValueAccepted : kValueNotPositive;
}

const char* valueRefusalMessage(int refusal) {
  switch (refusal) {
    case kValueBeyondFloat:
      return "\nValore fuori dall'intervallo consentito";
    case kValueNotAboveA:
      return "\nb deve essere maggiore di a";
    case kValueNotPositive:
      return "\nb deve essere maggiore di 0";
    default:
      return "";
  }
}
