#include "base/float_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Every float's exact decimal expansion has at most 112 significant digits
// (the smallest subnormal has 105); a few more make the digit after the last
// kept one always exact.
constexpr int kExactDigits = 120;
constexpr int kDecimals = 6;

// The exact decimal digits of |value| (value finite and not zero) and the
// decimal exponent of its leading digit: |value| = 0.d0d1d2... x 10^(e+1).
int exactDigits(float value, char* digits) {
  char text[kExactDigits + 16];
  double magnitude = std::fabs(static_cast<double>(value));  // exact widening
  auto result = std::to_chars(text, text + sizeof text, magnitude,
                              std::chars_format::scientific, kExactDigits - 1);
  // text is "d.ddd...de[+-]XX"
  digits[0] = text[0];
  std::memcpy(digits + 1, text + 2, kExactDigits - 1);
  const char* exponent = text + 2 + (kExactDigits - 1) + 1;  // after the 'e'
  int e = 0;
  std::from_chars(exponent + (*exponent == '+' ? 1 : 0), result.ptr, e);
  return e;
}

// Rounds digits[0..kept-1] half up on digits[kept]; true when the carry ran
// out of the kept digits (all nines): the kept digits are then all zeros.
bool roundHalfUp(char* digits, int kept) {
  if (digits[kept] < '5') return false;
  for (int i = kept - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

// Removes trailing zeros of a fraction and then a bare point.
int trimFraction(char* text, int length) {
  if (!std::memchr(text, '.', length)) return length;
  while (text[length - 1] == '0') --length;
  if (text[length - 1] == '.') --length;
  return length;
}

int writeFixed(const char* digits, int kept, bool carry, char* out) {
  // The value times 10^6, rounded, as a digit string: the carry's 1, then the
  // kept digits.
  char scaled[kExactDigits + 2];
  int n = 0;
  if (carry) scaled[n++] = '1';
  std::memcpy(scaled + n, digits, kept);
  n += kept;

  int length = 0;
  int integerDigits = n - kDecimals;
  if (integerDigits <= 0) {
    out[length++] = '0';
  } else {
    std::memcpy(out + length, scaled, integerDigits);
    length += integerDigits;
  }
  out[length++] = '.';
  for (int i = integerDigits; i < 0; ++i) out[length++] = '0';
  int fractionStart = integerDigits > 0 ? integerDigits : 0;
  std::memcpy(out + length, scaled + fractionStart, n - fractionStart);
  length += n - fractionStart;
  return trimFraction(out, length);
}

int writeExponent(char* digits, int e, char* out) {
  if (roundHalfUp(digits, kDecimals + 1)) {  // the mantissa rounded to 10
    digits[0] = '1';
    ++e;
  }
  int length = 0;
  out[length++] = digits[0];
  out[length++] = '.';
  std::memcpy(out + length, digits + 1, kDecimals);
  length = trimFraction(out, length + kDecimals);
  out[length++] = 'e';
  out[length++] = e < 0 ? '-' : '+';
  int magnitude = e < 0 ? -e : e;
  if (magnitude < 10) out[length++] = '0';
  auto result = std::to_chars(out + length, out + kFloatTextSize - 1, magnitude);
  return static_cast<int>(result.ptr - out);
}

}  // namespace

int formatFloat(float value, char* out) {
  int length = 0;
  if (!std::isfinite(value)) {
    const char* text = "non rappresentabile";
    length = static_cast<int>(std::strlen(text));
    std::memcpy(out, text, length + 1);
    return length;
  }
  if (value == 0.0f) {  // negative zero too
    out[0] = '0';
    out[1] = '\0';
    return 1;
  }
  if (std::signbit(value)) out[length++] = '-';

  char digits[kExactDigits + 1];
  int e = exactDigits(value, digits);
  if (e >= -4 && e <= 6) {
    int kept = e + 1 + kDecimals;
    bool carry = roundHalfUp(digits, kept);
    length += writeFixed(digits, kept, carry, out + length);
  } else {
    length += writeExponent(digits, e, out + length);
  }
  out[length] = '\0';
  return length;
}
