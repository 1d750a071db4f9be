#include "console/ctrl.h"

#include "base/characters.h"
#include "console/console.h"

namespace {

// Unsigned form: digits, then optionally one point followed by digits.
int checkUnsigned(const char* min) {
  if (min[1] == '\0') return 0;  // a single digit
  int k = 0;
  int punto = 0;
  int i = 1;
  do {
    if (min[i] == '.') {
      ++punto;
      ++i;
      if (min[i] == '\0') return 1;  // the number ends with its point
    }
    if (!isDigit(min[i])) k = 1;  // what follows a point must be a digit too
    if (punto > 1) k = 1;
    ++i;
  } while (i < kInputSize && min[i] != '\0');
  return k;
}

// Signed form: a sign, digits, then optionally one point and more digits;
// unlike the unsigned form it may end with its point.
int checkSigned(const char* min) {
  if (min[1] == '\0' || min[1] == '.') return 1;
  int k = 0;
  int punto = 0;
  int i = 1;
  do {
    if (!isDigit(min[i]) && min[i] != '.') k = 1;
    if (min[i] == '.') ++punto;
    if (punto > 1) k = 1;
    ++i;
  } while (i < kInputSize && min[i] != '\0');
  return k;
}

}  // namespace

int ctrl(const char* min) {
  if (isDigit(min[0])) return checkUnsigned(min);
  if (min[0] == '+' || min[0] == '-') return checkSigned(min);
  return 1;
}
