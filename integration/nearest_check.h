#pragma once

// Test support for the integration tests: the exact value of a float and the
// check that a float is the one nearest to an exact rational, in integers
// and powers of two only, written apart from the code they check.

#include <gmpxx.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

// The exact value of the float with these bits. The bits of +-infinity give
// +-2^128, the next value up that rounding to nearest measures against.
inline mpq_class exactValue(std::uint32_t bits) {
  const std::uint32_t biased = (bits >> 23) & 0xFF, fraction = bits & 0x7FFFFF;
  const mpz_class significand = biased == 0 ? fraction : fraction | 0x800000;
  const int exponent = std::max<int>(static_cast<int>(biased), 1) - 150;
  mpq_class value = exponent >= 0 ? mpq_class(significand << exponent)
                                  : mpq_class(significand, mpz_class(1) << -exponent);
  value.canonicalize();
  return (bits >> 31) != 0 ? mpq_class(-value) : value;
}

inline mpq_class exactValue(float x) { return exactValue(std::bit_cast<std::uint32_t>(x)); }

// Empty when c is the float nearest to t: no float nearer, a tie going to
// the even significand, +-infinity from the midpoint between the largest
// float and 2^128 on, and a zero signed as t (+0 for t = 0). Else what is
// wrong, for the test's message.
inline std::string nearestFault(const mpq_class& t, float c) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(c);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t magnitude = bits & 0x7FFFFFFF;
  if (magnitude > 0x7F800000) return "not a number";
  if (magnitude == 0) {
    if (negative != (t < 0)) return "zero of the wrong sign";
  } else if (negative != (t < 0)) {
    return "wrong sign";
  }
  const mpq_class target = abs(t);
  const mpq_class distance = abs(target - exactValue(magnitude));
  if (magnitude == 0x7F800000) {  // infinity: from the midpoint on
    const mpq_class largest = exactValue(std::uint32_t{0x7F7FFFFF});
    return target >= (largest + exactValue(std::uint32_t{0x7F800000})) / 2 ? ""
                                                                           : "infinity too soon";
  }
  bool tie = false;
  for (const std::uint32_t neighbour : {magnitude - 1, magnitude + 1}) {
    if (neighbour > 0x7F800000) continue;  // below 0
    const mpq_class other = abs(target - exactValue(neighbour));
    if (other < distance) return "a neighbour is nearer";
    tie = tie || other == distance;
  }
  if (tie && (magnitude & 1) != 0) return "a tie not to even";
  return "";
}
