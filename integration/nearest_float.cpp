#include "integration/nearest_float.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr long kLeastExponent = -149;  // the spacing of the subnormals
constexpr int kSignificandBits = 24;

// quotient, remainder and divisor of magnitude / denominator scaled by
// 2^shift, in integers: the shift goes to whichever side keeps it exact.
struct ScaledDivision {
  mpz_t quotient, remainder, divisor;
  ScaledDivision() { mpz_inits(quotient, remainder, divisor, nullptr); }
  ~ScaledDivision() { mpz_clears(quotient, remainder, divisor, nullptr); }
  ScaledDivision(const ScaledDivision&) = delete;
  ScaledDivision& operator=(const ScaledDivision&) = delete;

  void divide(const mpz_t magnitude, const mpz_t denominator, long shift) {
    if (shift >= 0) {
      mpz_mul_2exp(quotient, magnitude, static_cast<mp_bitcnt_t>(shift));
      mpz_set(divisor, denominator);
    } else {
      mpz_set(quotient, magnitude);
      mpz_mul_2exp(divisor, denominator, static_cast<mp_bitcnt_t>(-shift));
    }
    mpz_tdiv_qr(quotient, remainder, quotient, divisor);
  }
};

}  // namespace

float nearestFloat(const mpz_t numerator, const mpz_t denominator, long exponent) {
  const int sign = mpz_sgn(numerator);
  if (sign == 0) return 0.0f;
  mpz_t magnitude;
  mpz_init(magnitude);
  mpz_abs(magnitude, numerator);

  // The value lies in [2^(top - 1), 2^(top + 1)) for this top; a spacing of
  // 2^(top - 24) puts the quotient in [2^23, 2^25), and the subnormals
  // never have a spacing below 2^-149.
  const long top = exponent + static_cast<long>(mpz_sizeinbase(magnitude, 2)) -
                   static_cast<long>(mpz_sizeinbase(denominator, 2));
  long spacing = top - kSignificandBits;
  if (spacing < kLeastExponent) spacing = kLeastExponent;
  ScaledDivision division;
  division.divide(magnitude, denominator, exponent - spacing);
  if (mpz_sizeinbase(division.quotient, 2) > kSignificandBits) {
    ++spacing;  // only when the spacing was not raised to the subnormals'
    division.divide(magnitude, denominator, exponent - spacing);
  }
  mpz_clear(magnitude);

  // To nearest: the remainder against half the divisor, ties to even.
  mpz_mul_2exp(division.remainder, division.remainder, 1);
  const int againstHalf = mpz_cmp(division.remainder, division.divisor);
  std::uint64_t significand = mpz_get_ui(division.quotient);
  if (againstHalf > 0 || (againstHalf == 0 && (significand & 1) != 0)) ++significand;

  // At most 2^24 times a power of two from 2^-149 up: exact in double, and a
  // float unless it reaches 2^128, where the conversion gives infinity.
  const double rounded = std::ldexp(static_cast<double>(significand), static_cast<int>(spacing));
  const float magnitudeFloat = static_cast<float>(rounded);
  return sign < 0 ? -magnitudeFloat : magnitudeFloat;
}

void setToFloatUnits(mpz_t out, float x) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  const std::uint32_t significand = biased == 0 ? fraction : fraction | 0x800000;
  mpz_set_ui(out, significand);
  // A float of biased exponent e >= 1 counts its significand in units of
  // 2^(e - 150), which is 2^(e - 1) of the smallest subnormal.
  if (biased > 1) mpz_mul_2exp(out, out, biased - 1);
  if ((bits >> 31) != 0) mpz_neg(out, out);
}
