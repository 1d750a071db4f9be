#include "evaluator/field_value.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "console/number_reading.h"
#include "evaluator/number_text.h"

namespace {

constexpr std::uint64_t kPow10[] = {1,
                                    10,
                                    100,
                                    1000,
                                    10000,
                                    100000,
                                    1000000,
                                    10000000,
                                    100000000,
                                    1000000000,
                                    10000000000,
                                    100000000000,
                                    1000000000000,
                                    10000000000000};
constexpr int kLargestScale = 13;

constexpr long double kPow10Long[] = {1.0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L};

// m * 2^k * 10^s rounded to the nearest integer, ties to even, as "%.9g"
// rounds the exact binary value. m < 2^24, -38 <= k <= 6 and 0 <= s <= 13
// around the plain range, so the product fits 128 bits with room to spare.
std::uint64_t scaledRounded(std::uint64_t m, int k, int s) {
  unsigned __int128 product = static_cast<unsigned __int128>(m) * kPow10[s];
  if (k >= 0) return static_cast<std::uint64_t>(product << k);
  int shift = -k;
  unsigned __int128 quotient = product >> shift;
  unsigned __int128 remainder = product & ((static_cast<unsigned __int128>(1) << shift) - 1);
  unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  if (remainder > half || (remainder == half && (quotient & 1))) ++quotient;
  return static_cast<std::uint64_t>(quotient);
}

}  // namespace

long double fieldReadingThroughText(float v) {
  char field[kWorkSize];
  for (char& c : field) c = ' ';
  field[kWorkSize - 1] = '\0';
  trasNS(field, static_cast<double>(v));
  return readDecimal(field);
}

long double fieldReading(float v) {
  if (v == 0.0f) return v;  // "0", or "-0" for negative zero
  std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  bool negative = bits >> 31;
  int biased = static_cast<int>((bits >> 23) & 0xFF);
  // Plain fields need 1e-4 <= |v| < 1e9: subnormals and exponents outside
  // that window (with a margin) go through the text.
  if (biased < 112 || biased > 157) return fieldReadingThroughText(v);
  std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
  int k = biased - 150;  // |v| = m * 2^k

  // X: the decimal exponent of |v| rounded to nine significant digits;
  // N: those nine digits. A first guess from the binary exponent, then
  // corrected until N has exactly nine digits.
  int X = static_cast<int>(std::floor((k + 23) * 0.30102999566398120));
  std::uint64_t N = 0;
  for (;;) {
    int s = 8 - X;
    if (s < 0 || s > kLargestScale) return fieldReadingThroughText(v);
    N = scaledRounded(m, k, s);
    if (N >= kPow10[9]) {
      ++X;
    } else if (N < kPow10[8]) {
      --X;
    } else {
      break;
    }
  }

  // The field keeps K significant digits: the nine characters hold the
  // sign, the digits and the point, and the zeros that lead a value below 1.
  int K;
  if (!negative) {
    if (X < -4 || X > 8) return fieldReadingThroughText(v);
    K = X < 0 ? 8 + X : (X == 8 ? 9 : 8);
  } else {
    if (X < -4 || X > 7) return fieldReadingThroughText(v);
    K = X < 0 ? 7 + X : (X == 7 ? 8 : 7);
  }
  std::uint64_t kept = N / kPow10[9 - K];  // the cut, without rounding
  int decimals = K - 1 - X;
  long double reading = static_cast<long double>(kept) / kPow10Long[decimals];
  return negative ? -reading : reading;
}
