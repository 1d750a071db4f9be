#include "console/number_check.h"

#include "base/characters.h"
#include "console/console.h"

namespace {

// Unsigned form: digits, then optionally one point followed by digits.
bool isUnsignedNumber(const char* word) {
  if (word[1] == '\0') return true;  // a single digit
  bool plain = true;
  int points = 0;
  int i = 1;
  do {
    if (word[i] == '.') {
      ++points;
      ++i;
      if (word[i] == '\0') return false;  // the number ends with its point
    }
    if (!isDigit(word[i])) plain = false;  // what follows a point must be a digit too
    if (points > 1) plain = false;
    ++i;
  } while (i < kInputSize && word[i] != '\0');
  return plain;
}

// Signed form: a sign, digits, then optionally one point and more digits;
// unlike the unsigned form it may end with its point.
bool isSignedNumber(const char* word) {
  if (word[1] == '\0' || word[1] == '.') return false;
  bool plain = true;
  int points = 0;
  int i = 1;
  do {
    if (!isDigit(word[i]) && word[i] != '.') plain = false;
    if (word[i] == '.') ++points;
    if (points > 1) plain = false;
    ++i;
  } while (i < kInputSize && word[i] != '\0');
  return plain;
}

}  // namespace

bool isPlainNumber(const char* word) {
  if (isDigit(word[0])) return isUnsignedNumber(word);
  if (word[0] == '+' || word[0] == '-') return isSignedNumber(word);
  return false;
}
