#pragma once

#include <bit>
#include <cstdint>

// The number a value field stands for, computed from the value itself.
//
// trasNS writes a float v as nine characters of text and every reader takes
// the text back with the decimal reading; fieldReading gives that reading
// (the long double the text rounds to) without writing or reading text.
// For the plain range (1e-4 <= |v| < 1e9, 1e8 when negative) it finds the
// nine significant digits of "%.9g" with integer arithmetic on v's
// significand, drops the digits that the cut to nine characters loses, and
// forms the reading with one correctly rounded long double division, as the
// decimal reading does. Other values (exponent fields, zero) take the
// textual path, which is the definition.
//
// Cifra's reading of the field is fieldReading(v) rounded to double; the
// final reading of point evaluation is fieldReading(v) rounded to float.

// The same reading through the text: trasNS, then the decimal reading.
long double fieldReadingThroughText(float v);

namespace field_detail {

// What a binade of floats needs, for the biased exponents of the plain range.
struct Binade {
  std::uint64_t scale;      // 5^s of the lower decimal exponent's scale 10^s
  std::uint64_t upperScale; // 5^(s-1), for the values whose exponent is one more
  int binaryShift;          // k + s: N = m * 5^s * 2^(k+s)
  int upperBinaryShift;     // the same for the upper exponent
  std::uint32_t upperFrom;  // the smallest significand whose exponent is the upper one
  // For [sign][upper]: the digits the cut drops and the decimals left, or
  // -1 when that combination lies outside the plain range.
  std::int8_t dropped[2][2];
  std::int8_t decimals[2][2];
};

constexpr int kFirstBiased = 112;
constexpr int kLastBiased = 157;
extern const Binade kBinades[kLastBiased - kFirstBiased + 1];
extern const long double kPowersOfTen[8];

// N / 10^d with constant divisors, which the compiler turns into products.
inline std::uint32_t dropDigits(std::uint32_t n, int d) {
  switch (d) {
    case 0: return n;
    case 1: return n / 10;
    case 2: return n / 100;
    case 3: return n / 1000;
    case 4: return n / 10000;
    case 5: return n / 100000;
    default: return n / 1000000;  // 6: a negative value below 0.001
  }
}

// m * 5^s * 2^shift rounded to an integer, ties to even.
inline std::uint32_t roundedDigits(std::uint64_t product, int shift) {
  if (shift >= 0) return static_cast<std::uint32_t>(product << shift);
  int right = -shift;
  std::uint64_t quotient = product >> right;
  std::uint64_t remainder = product & ((std::uint64_t{1} << right) - 1);
  std::uint64_t half = std::uint64_t{1} << (right - 1);
  quotient += remainder > half || (remainder == half && (quotient & 1));
  return static_cast<std::uint32_t>(quotient);
}


// The plain field of v as kept digits and decimals: |reading| = digits /
// 10^decimals. False for values that need the textual path.
inline bool plainField(float v, std::uint32_t& digits, int& decimals, bool& negative) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  int biased = static_cast<int>((bits >> 23) & 0xFF);
  if (biased < kFirstBiased || biased > kLastBiased) return false;
  const Binade& binade = kBinades[biased - kFirstBiased];
  std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
  int sign = static_cast<int>(bits >> 31);
  int upper = m >= binade.upperFrom;
  int dropped = binade.dropped[sign][upper];
  if (dropped < 0) return false;
  std::uint32_t nine = upper ? roundedDigits(m * binade.upperScale, binade.upperBinaryShift)
                             : roundedDigits(m * binade.scale, binade.binaryShift);
  digits = dropDigits(nine, dropped);
  decimals = binade.decimals[sign][upper];
  negative = sign != 0;
  return true;
}

extern const double kPowersOfTenDouble[8];

// digits / 10^decimals as the decimal reading forms it (rounded once to the
// 64-bit significand of long double), then rounded to double. The double
// quotient is the same unless the long double one is a midpoint between two
// doubles; that needs the exact remainder of the double quotient to be
// within 2^-10 of half its last place, and only then the long double
// division decides.
inline double quotientAsDouble(std::uint32_t digits, int decimals) {
  const double t = digits;
  if (decimals == 0) return t;
  const double p = kPowersOfTenDouble[decimals];
  const double d = t / p;
  // r = t - d * p exactly: d split into halves whose products with p
  // (at most 24 significant bits) are exact, then two exact subtractions.
  const double c = 134217729.0 * d;  // 2^27 + 1
  const double high = c - (c - d);
  const double low = d - high;
  const double r = (t - high * p) - low * p;
  const double unit = std::bit_cast<double>(std::bit_cast<std::uint64_t>(d) & 0x7FF0000000000000) *
                      0x1p-52;  // the last place of d
  const double nearHalf = (0.5 - 0x1p-10) * unit * p;
  if (!(r < nearHalf && r > -nearHalf)) {
    return static_cast<double>(static_cast<long double>(digits) / kPowersOfTen[decimals]);
  }
  return d;
}

// The same rounded to float: the float nearest the double quotient, unless
// that quotient lies within two of its last places of a midpoint between
// two floats, where the long double division decides.
inline float quotientAsFloat(std::uint32_t digits, int decimals) {
  const double d = quotientAsDouble(digits, decimals);
  const std::uint64_t low29 = std::bit_cast<std::uint64_t>(d) & 0x1FFFFFFF;
  const std::uint64_t half = 0x10000000;
  if (low29 + 2 >= half && low29 <= half + 2) {
    return static_cast<float>(static_cast<long double>(digits) / kPowersOfTen[decimals]);
  }
  return static_cast<float>(d);
}

}  // namespace field_detail

inline long double fieldReading(float v) {
  std::uint32_t digits;
  int decimals;
  bool negative;
  if (!field_detail::plainField(v, digits, decimals, negative)) return fieldReadingThroughText(v);
  long double reading =
      static_cast<long double>(digits) / field_detail::kPowersOfTen[decimals];
  return negative ? -reading : reading;
}

// fieldReading(v) rounded to double: what Cifra reads from the field.
inline double fieldReadingDouble(float v) {
  std::uint32_t digits;
  int decimals;
  bool negative;
  if (!field_detail::plainField(v, digits, decimals, negative))
    return static_cast<double>(fieldReadingThroughText(v));
  double reading = field_detail::quotientAsDouble(digits, decimals);
  return negative ? -reading : reading;
}

// fieldReading(v) rounded to float: what the final reading of point
// evaluation gives.
inline float fieldReadingFloat(float v) {
  std::uint32_t digits;
  int decimals;
  bool negative;
  if (!field_detail::plainField(v, digits, decimals, negative))
    return static_cast<float>(fieldReadingThroughText(v));
  float reading = field_detail::quotientAsFloat(digits, decimals);
  return negative ? -reading : reading;
}
