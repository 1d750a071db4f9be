// Checks the console's float printer for every finite float against an
// exact reference written here.
//
// The reference is independent of formatFloat: formatFloat takes the exact
// decimal digits from the standard library's conversion (std::to_chars);
// this tool computes them with its own integer arithmetic, writing the float
// m * 2^k as the integer m * 2^k (k >= 0) or m * 5^-k shifted -k decimal
// places (k < 0), converted to decimal by repeated division by 10^9. No
// library conversion is involved, so a fault in the library's digits or in
// formatFloat's use of them cannot be shared. The rounding and the layout of
// the text are also written out again on that digit string.
//
// Usage: check_float_format [FIRST LAST]   (hexadecimal bit patterns)
// Exit status 0 when every float matches, 1 on any mismatch, 2 on a usage
// error or when the reference itself fails its known cases.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/float_format.h"
#include "tools/float_sweep.h"

namespace {

// m < 2^24 times 5^149 stays below 2^371: twelve 32-bit limbs.
constexpr int kLimbs = 13;
constexpr int kMaxDigits = 9 * kLimbs;
constexpr int kDecimals = 6;

// An unsigned integer, least significant 32-bit limb first.
struct BigInt {
  std::uint32_t limb[kLimbs] = {};
  int used = 0;  // limbs in use; the top one is not zero
};

void setSmall(BigInt& n, std::uint32_t value) {
  n.limb[0] = value;
  n.used = value ? 1 : 0;
}

void multiplySmall(BigInt& n, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (int i = 0; i < n.used; ++i) {
    std::uint64_t product = std::uint64_t{n.limb[i]} * factor + carry;
    n.limb[i] = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry) n.limb[n.used++] = static_cast<std::uint32_t>(carry);
}

// Divides n by divisor in place and returns the remainder.
std::uint32_t divideSmall(BigInt& n, std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (int i = n.used - 1; i >= 0; --i) {
    std::uint64_t current = (remainder << 32) | n.limb[i];
    n.limb[i] = static_cast<std::uint32_t>(current / divisor);
    remainder = current % divisor;
  }
  while (n.used > 0 && n.limb[n.used - 1] == 0) --n.used;
  return static_cast<std::uint32_t>(remainder);
}

void multiplyByPowerOfTwo(BigInt& n, int power) {
  for (; power >= 16; power -= 16) multiplySmall(n, 1u << 16);
  multiplySmall(n, 1u << power);
}

void multiplyByPowerOfFive(BigInt& n, int power) {
  constexpr std::uint32_t kFiveToThe13 = 1220703125;
  std::uint32_t rest = 1;
  for (; power >= 13; power -= 13) multiplySmall(n, kFiveToThe13);
  for (; power > 0; --power) rest *= 5;
  multiplySmall(n, rest);
}

// The decimal digits of n (not zero), most significant first, no NUL;
// returns their count.
int decimalDigits(BigInt n, char* digits) {
  char reversed[kMaxDigits];
  int count = 0;
  while (n.used > 0) {
    std::uint32_t group = divideSmall(n, 1000000000);
    for (int i = 0; i < 9; ++i, group /= 10) reversed[count++] = static_cast<char>('0' + group % 10);
  }
  while (reversed[count - 1] == '0') --count;  // zeros above the top digit
  for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
  return count;
}

// The exact decimal expansion of |v| (finite, not zero): |v| equals the
// integer written by digits[0..count) divided by 10^pointShift.
struct Expansion {
  char digits[kMaxDigits];
  int count;
  int pointShift;
};

void expand(float v, Expansion& x) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  std::uint32_t fraction = bits & 0x7FFFFF;
  int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint32_t m = biased == 0 ? fraction : fraction | 0x800000;
  int k = biased == 0 ? -149 : biased - 150;  // |v| = m * 2^k

  BigInt n;
  setSmall(n, m);
  if (k >= 0) {
    multiplyByPowerOfTwo(n, k);
    x.pointShift = 0;
  } else {  // m * 2^k = m * 5^-k / 10^-k
    multiplyByPowerOfFive(n, -k);
    x.pointShift = -k;
  }
  x.count = decimalDigits(n, x.digits);
}

// The first kept digits of digits[0..count) (zeros behind the end), rounded
// half up on the first digit dropped, as a NUL-terminated text in out. A
// carry out of the top digit makes the text one digit longer.
void roundHalfUp(const char* digits, int count, int kept, char* out) {
  int length = 0;
  for (int i = 0; i < kept; ++i) out[length++] = i < count ? digits[i] : '0';
  out[length] = '\0';
  if (kept < 0 || kept >= count || digits[kept] < '5') {
    if (length == 0) std::strcpy(out, "0");
    return;
  }
  int i = length - 1;
  for (; i >= 0 && out[i] == '9'; --i) out[i] = '0';
  if (i >= 0) {
    ++out[i];
  } else {
    std::memmove(out + 1, out, length + 1);
    out[0] = '1';
  }
}

// Appends the first count characters of text to the NUL-terminated out.
void append(char* out, const char* text, int count) {
  std::size_t length = std::strlen(out);
  std::memcpy(out + length, text, count);
  out[length + count] = '\0';
}

// Appends "." and the decimals, without trailing zeros; nothing when every
// decimal is zero.
void appendDecimals(const char* decimals, int count, char* out) {
  while (count > 0 && decimals[count - 1] == '0') --count;
  if (count == 0) return;
  append(out, ".", 1);
  append(out, decimals, count);
}

// |v| * 10^6 rounded half up, then the point put back.
void writeFixed(const Expansion& x, char* out) {
  char rounded[kMaxDigits + 16];
  // Digits that stand for 10^-6 and above: all but the last pointShift - 6.
  int kept = x.count - (x.pointShift - kDecimals);
  roundHalfUp(x.digits, x.count, kept, rounded);

  char padded[kMaxDigits + 24];
  int length = static_cast<int>(std::strlen(rounded));
  int zeros = length < kDecimals + 1 ? kDecimals + 1 - length : 0;
  std::memset(padded, '0', zeros);
  std::strcpy(padded + zeros, rounded);
  length += zeros;

  int integerDigits = length - kDecimals;
  append(out, padded, integerDigits);
  appendDecimals(padded + integerDigits, kDecimals, out);
}

void writeExponent(const Expansion& x, int e, char* out) {
  char rounded[kMaxDigits + 16];
  roundHalfUp(x.digits, x.count, 1 + kDecimals, rounded);
  if (std::strlen(rounded) > 1 + kDecimals) ++e;  // 9.9999995 became 10.000000
  append(out, rounded, 1);
  appendDecimals(rounded + 1, kDecimals, out);
  char exponent[8];
  int magnitude = e < 0 ? -e : e;
  std::snprintf(exponent, sizeof exponent, "e%c%c%c", e < 0 ? '-' : '+', '0' + magnitude / 10 % 10,
                '0' + magnitude % 10);
  std::strcat(out, exponent);
  if (magnitude >= 100) std::strcat(out, "?");  // cannot happen for a float
}

// The text the console must print for v.
void referenceText(float v, char* out) {
  out[0] = '\0';
  if (!std::isfinite(v)) {
    std::strcpy(out, "non rappresentabile");
    return;
  }
  if (v == 0.0f) {
    std::strcpy(out, "0");
    return;
  }
  if (std::signbit(v)) std::strcat(out, "-");
  Expansion x;
  expand(v, x);
  int e = x.count - 1 - x.pointShift;  // 10^e <= |v| < 10^(e+1)
  if (e >= -4 && e <= 6) {
    writeFixed(x, out);
  } else {
    writeExponent(x, e, out);
  }
}

bool checkPattern(std::uint32_t bits, char* mismatch) {
  float v = std::bit_cast<float>(bits);
  char expected[kFloatTextSize + kMaxDigits];
  char actual[kFloatTextSize + 8];
  referenceText(v, expected);
  int length = formatFloat(v, actual);
  if (length == static_cast<int>(std::strlen(actual)) && std::strcmp(actual, expected) == 0) return true;
  std::snprintf(mismatch, kMismatchTextSize, "%.9g: formatFloat \"%s\" (length %d), reference \"%s\"",
                static_cast<double>(v), actual, length, expected);
  return false;
}

struct KnownText {
  float value;
  const char* text;
};

// Cases whose texts are known independently, so that a fault in the
// reference shows before it is trusted with the sweep.
bool referenceKnowsItsCases() {
  const KnownText cases[] = {
      {0.5f, "0.5"},
      {1.0f / 3.0f, "0.333333"},
      {2.0f / 3.0f, "0.666667"},
      {-2.5f, "-2.5"},
      {1234.5678f, "1234.567749"},
      {0.0078125f, "0.007813"},
      {0.000015f, "1.5e-05"},
      {20000000.0f, "2e+07"},
      {3.40282347e38f, "3.402823e+38"},
      {-0.0f, "0"},
      {1.0f, "1"},
      {9999999.0f, "9999999"},
      {10000000.0f, "1e+07"},
      {0.0001f, "1e-04"},  // just below 10^-4: its mantissa rounds to 10
      {0.99999988f, "1"},
      {1.40129846e-45f, "1.401298e-45"},
      {16777216.0f, "1.677722e+07"},
  };
  bool ok = true;
  for (const KnownText& c : cases) {
    char text[kFloatTextSize + kMaxDigits];
    referenceText(c.value, text);
    if (std::strcmp(text, c.text) != 0) {
      std::printf("reference fault: %.9g gives \"%s\", not \"%s\"\n", static_cast<double>(c.value), text,
                  c.text);
      ok = false;
    }
  }
  return ok;
}

// Infinities and a few NaNs of either sign and payload.
std::uint64_t checkNonFinite() {
  const std::uint32_t patterns[] = {0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00000,
                                    0x7F800001, 0xFF800001, 0x7FFFFFFF, 0xFFFFFFFF};
  std::uint64_t mismatches = 0;
  for (std::uint32_t bits : patterns) {
    char mismatch[kMismatchTextSize];
    if (!checkPattern(bits, mismatch)) {
      std::printf("  %08X  %s\n", bits, mismatch);
      ++mismatches;
    }
  }
  std::printf("non-finite patterns checked: %zu, mismatches: %llu\n", std::size(patterns),
              static_cast<unsigned long long>(mismatches));
  return mismatches;
}

}  // namespace

int main(int argc, char** argv) {
  SweepRange range;
  if (readSweepRange(argc, argv, range) != 0) return 2;
  if (!referenceKnowsItsCases()) return 2;
  std::uint64_t mismatches = checkNonFinite();
  mismatches += sweepFiniteFloats("formatFloat against the exact reference", range, checkPattern);
  return mismatches == 0 ? 0 : 1;
}
