#pragma once

#include <bit>
#include <cstdint>

#include "base/platform_config.h"

// The reading is one long double division rounded as the decimal reading
// rounds: both are x87 extended.
static_assert(kLongDoubleIsX87Extended);

// The number a value field stands for, computed from the value itself.
//
// writeValueField writes a float v as nine characters of text and every
// reader takes the text back with the decimal reading; fieldReading gives
// that reading (the long double the text rounds to) without writing or
// reading text.
// For the plain range (1e-4 <= |v| < 1e9, 1e8 when negative) it finds the
// nine significant digits of "%.9g" with integer arithmetic on v's
// significand, drops the digits that the cut to nine characters loses, and
// forms the reading with one correctly rounded long double division, as the
// decimal reading does. Other values (exponent fields, zero) take the
// textual path, which is the definition.

// The same reading through the text: writeValueField, then the decimal
// reading.
long double fieldReadingThroughText(float v);

namespace field_detail {

// The significant digits a field keeps of a value with decimal exponent X:
// the nine characters hold the sign, the digits, the point and the zeros
// that lead a value below 1. 0 outside the plain range. The one rule of the
// plain field, from which the tables of the scalar and the vector forms are
// both built.
constexpr int keptDigits(bool negative, int X) {
  if (!negative) {
    if (X < -4 || X > 8) return 0;
    return X < 0 ? 8 + X : (X == 8 ? 9 : 8);
  }
  if (X < -4 || X > 7) return 0;
  return X < 0 ? 7 + X : (X == 7 ? 8 : 7);
}

// The decimals of the reading of a plain field with K kept digits at
// decimal exponent X: |reading| = kept digits / 10^decimals.
constexpr int readingDecimals(int K, int X) { return K - 1 - X; }

// How the field of a float is formed, for one binade of floats, one of the
// two decimal exponents its values can have and one sign.
struct FieldCase {
  // The nine digits: (m * scale) >> rightShift rounded half to even, where
  // m is the float's 24-bit significand (scale = 5^s, times a power of two
  // folded in when the binary shift is to the left).
  std::uint64_t scale;
  // The digits the cut keeps: (nine * dropMagic) >> dropShift, a division
  // by a power of ten done by multiplication (exact for nine < 2^30).
  std::uint64_t dropMagic;
  std::uint8_t rightShift;
  std::uint8_t dropShift;
  std::uint8_t decimals;  // |reading| = kept digits / 10^decimals
  std::uint8_t plain;     // 0: outside the plain range, the text decides
};

struct Binade {
  std::uint32_t upperFrom;  // the smallest significand with the upper exponent
  FieldCase cases[2][2];    // [upper exponent][negative]
};

constexpr int kFirstBiased = 112;
constexpr int kLastBiased = 157;
extern const Binade kBinades[kLastBiased - kFirstBiased + 1];
extern const long double kPowersOfTen[8];

// The plain field of v as kept digits and decimals: |reading| = digits /
// 10^decimals. False for values that need the textual path.
inline bool plainField(float v, std::uint32_t& digits, int& decimals, bool& negative) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  const unsigned index = ((bits >> 23) & 0xFF) - kFirstBiased;
  if (index > kLastBiased - kFirstBiased) return false;
  const Binade& binade = kBinades[index];
  const std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
  const FieldCase& c = binade.cases[m >= binade.upperFrom][bits >> 31];
  if (!c.plain) return false;
  const std::uint64_t product = m * c.scale;
  std::uint64_t nine = product >> c.rightShift;
  const std::uint64_t remainder = product & ((std::uint64_t{1} << c.rightShift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (c.rightShift - 1);
  nine += remainder > half || (remainder == half && (nine & 1));
  digits = static_cast<std::uint32_t>((nine * c.dropMagic) >> c.dropShift);
  decimals = c.decimals;
  negative = bits >> 31;
  return true;
}

}  // namespace field_detail

inline long double fieldReading(float v) {
  std::uint32_t digits;
  int decimals;
  bool negative;
  if (!field_detail::plainField(v, digits, decimals, negative)) {
    // The field of a zero reads as that zero: "0" or "-0". Failed points go
    // on with 0, so this is not rare.
    if (v == 0) return v;
    return fieldReadingThroughText(v);
  }
  const long double reading =
      static_cast<long double>(digits) / field_detail::kPowersOfTen[decimals];
  return negative ? -reading : reading;
}

// fieldReading(v) rounded to double: what readNumberAt reads from the field.
inline double fieldReadingDouble(float v) { return static_cast<double>(fieldReading(v)); }

// fieldReading(v) rounded to float: what the final reading of point
// evaluation gives.
inline float fieldReadingFloat(float v) { return static_cast<float>(fieldReading(v)); }
