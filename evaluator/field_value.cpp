#include "evaluator/field_value.h"

#include "base/number_reading.h"
#include "evaluator/number_text.h"

namespace field_detail {
namespace {

constexpr std::uint64_t power(std::uint64_t base, int exponent) {
  std::uint64_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

// The nine significant digits, as "%.9g" rounds them, of m * 2^k at the
// decimal exponent X: m * 10^(8-X) * 2^k to the nearest integer, ties to even.
// 64 bits hold every step for the binades of the table: m < 2^24 and
// 5^s < 2^31 (s <= 13), and a left shift only happens where the result is
// at most ten digits.
constexpr std::uint64_t nineDigits(std::uint64_t m, int k, int X) {
  int s = 8 - X;
  std::uint64_t product = m * power(5, s);
  int shift = k + s;
  if (shift >= 0) return product << shift;
  std::uint64_t quotient = product >> -shift;
  std::uint64_t remainder = product - (quotient << -shift);
  std::uint64_t half = std::uint64_t{1} << (-shift - 1);
  if (remainder > half || (remainder == half && (quotient & 1))) ++quotient;
  return quotient;
}

constexpr int floorLog10OfPowerOfTwo(int e) {
  // floor(e * log10(2)) for the small exponents of the plain range.
  int X = 0;
  if (e >= 0) {
    std::uint64_t p = std::uint64_t{1} << e;
    while (power(10, X + 1) <= p) ++X;
  } else {
    // 2^e < 10^X: the largest X with 10^X <= 2^e, i.e. 2^-e <= 10^-X.
    std::uint64_t p = std::uint64_t{1} << -e;
    X = 0;
    while (power(10, -X) < p) --X;
  }
  return X;
}

// Floor division by 10^d of any n below 2^30 as (n * magic) >> shift.
constexpr void setDrop(FieldCase& c, int d) {
  std::uint64_t divisor = power(10, d);
  int bits = 0;
  while ((std::uint64_t{1} << bits) < divisor) ++bits;
  c.dropShift = static_cast<std::uint8_t>(30 + bits);
  c.dropMagic = ((std::uint64_t{1} << c.dropShift) + divisor - 1) / divisor;
}

constexpr FieldCase makeCase(int k, int X, bool negative) {
  FieldCase c{};
  int K = keptDigits(negative, X);
  int s = 8 - X;
  if (K == 0 || s < 0) return c;  // plain stays 0
  int shift = k + s;              // nine digits = m * 5^s * 2^shift
  if (shift >= 0) {
    // A left shift is exact: fold it into the scale, with one bit to shift
    // back so that no remainder is ever left to round.
    c.scale = power(5, s) << (shift + 1);
    c.rightShift = 1;
  } else {
    c.scale = power(5, s);
    c.rightShift = static_cast<std::uint8_t>(-shift);
  }
  setDrop(c, 9 - K);
  c.decimals = static_cast<std::uint8_t>(readingDecimals(K, X));
  c.plain = 1;
  return c;
}

constexpr Binade makeBinade(int biased) {
  Binade binade{};
  int k = biased - 150;  // |v| = m * 2^k with 2^23 <= m < 2^24
  int lower = floorLog10OfPowerOfTwo(k + 23);
  // The first significand whose nine digits at the lower exponent overflow
  // (the digits grow with the significand).
  std::uint32_t low = 0x800000, high = 0x1000000;
  while (low < high) {
    std::uint32_t middle = low + (high - low) / 2;
    if (nineDigits(middle, k, lower) >= power(10, 9)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  binade.upperFrom = low;
  for (int upper = 0; upper < 2; ++upper) {
    for (int negative = 0; negative < 2; ++negative)
      binade.cases[upper][negative] = makeCase(k, lower + upper, negative);
  }
  return binade;
}

constexpr auto makeBinades() {
  struct Table {
    Binade binades[kLastBiased - kFirstBiased + 1];
  } table{};
  for (int b = kFirstBiased; b <= kLastBiased; ++b) table.binades[b - kFirstBiased] = makeBinade(b);
  return table;
}

constexpr auto kTable = makeBinades();

}  // namespace

const Binade kBinades[kLastBiased - kFirstBiased + 1] = {
#define ROW(i) kTable.binades[i]
    ROW(0),  ROW(1),  ROW(2),  ROW(3),  ROW(4),  ROW(5),  ROW(6),  ROW(7),  ROW(8),  ROW(9),
    ROW(10), ROW(11), ROW(12), ROW(13), ROW(14), ROW(15), ROW(16), ROW(17), ROW(18), ROW(19),
    ROW(20), ROW(21), ROW(22), ROW(23), ROW(24), ROW(25), ROW(26), ROW(27), ROW(28), ROW(29),
    ROW(30), ROW(31), ROW(32), ROW(33), ROW(34), ROW(35), ROW(36), ROW(37), ROW(38), ROW(39),
    ROW(40), ROW(41), ROW(42), ROW(43), ROW(44), ROW(45),
#undef ROW
};

const long double kPowersOfTen[8] = {1.0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L};

}  // namespace field_detail

long double fieldReadingThroughText(float v) {
  char field[kWorkSize];
  for (char& c : field) c = ' ';
  field[kWorkSize - 1] = '\0';
  writeValueField(field, static_cast<double>(v));
  return readDecimal(field);
}
