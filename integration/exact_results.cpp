#include "integration/exact_results.h"

#include <cmath>

#include "integration/nearest_float.h"

// Every value is a rational with integer parts in units of 2^-149: the sums
// S (in units), the width D = b - a (in units) and n give
//   step = D / n 2^-149,  eccesso = S_E D / n 2^-298,
//   medio = (S_E + S_D) D / (2n) 2^-298,
//   error = 100 (T - M) / T = 100 (T 2n 2^149 - (S_E + S_D) D) / (T 2n 2^149)
// with T in units, each rounded once by nearestFloat.

namespace {

// An mpz_t that frees itself.
struct Integer {
  mpz_t value;
  Integer() { mpz_init(value); }
  explicit Integer(float x) : Integer() { setToFloatUnits(value, x); }
  ~Integer() { mpz_clear(value); }
  Integer(const Integer&) = delete;
  Integer& operator=(const Integer&) = delete;
};

void setToWide(mpz_t out, const WideInteger& wide) {
  const bool negative = (wide.limb[kWideLimbs - 1] >> 63) != 0;
  WideInteger magnitude = wide;
  if (negative) {  // two's complement: invert and add 1
    unsigned __int128 carry = 1;
    for (std::uint64_t& limb : magnitude.limb) {
      carry += static_cast<std::uint64_t>(~limb);
      limb = static_cast<std::uint64_t>(carry);
      carry >>= 64;
    }
  }
  mpz_import(out, kWideLimbs, -1, sizeof(std::uint64_t), 0, 0, magnitude.limb);
  if (negative) mpz_neg(out, out);
}

float roundedQuotient(const mpz_t numerator, long long denominator, long exponent) {
  Integer divisor;
  mpz_set_si(divisor.value, denominator);
  return nearestFloat(numerator, divisor.value, exponent);
}

// 100 (T - M) / T for M = sumOfBoth width / (2n) 2^-298, T != 0 and finite.
float relativeError(const mpz_t sumOfBoth, const mpz_t width, long long n, float theoretical) {
  Integer scaledTheoretical(theoretical), product, numerator;
  mpz_mul_si(scaledTheoretical.value, scaledTheoretical.value, 2 * n);
  mpz_mul_2exp(scaledTheoretical.value, scaledTheoretical.value, 149);
  mpz_mul(product.value, sumOfBoth, width);
  mpz_sub(numerator.value, scaledTheoretical.value, product.value);
  mpz_mul_ui(numerator.value, numerator.value, 100);
  if (mpz_sgn(scaledTheoretical.value) < 0) {  // nearestFloat wants a positive denominator
    mpz_neg(numerator.value, numerator.value);
    mpz_neg(scaledTheoretical.value, scaledTheoretical.value);
  }
  return nearestFloat(numerator.value, scaledTheoretical.value, 0);
}

}  // namespace

RunResults formRunResults(const ExactSum& all, float first, float last, float a, float b,
                          long long n, const float* theoretical) {
  Integer total, withoutFirst, withoutLast, sumOfBoth, width(b), product;
  setToWide(total.value, sumInUnits(all));
  {
    Integer firstUnits(first), lastUnits(last), aUnits(a);
    mpz_sub(withoutFirst.value, total.value, firstUnits.value);
    mpz_sub(withoutLast.value, total.value, lastUnits.value);
    mpz_sub(width.value, width.value, aUnits.value);
  }
  mpz_add(sumOfBoth.value, withoutFirst.value, withoutLast.value);

  RunResults results;
  results.step = exactStep(a, b, n);
  mpz_mul(product.value, withoutFirst.value, width.value);
  results.eccesso = roundedQuotient(product.value, n, -298);
  mpz_mul(product.value, withoutLast.value, width.value);
  results.difetto = roundedQuotient(product.value, n, -298);
  mpz_mul(product.value, sumOfBoth.value, width.value);
  results.medio = roundedQuotient(product.value, 2 * n, -298);

  if (theoretical != nullptr && *theoretical != 0) {
    results.errorDefined = true;
    results.error = std::isfinite(*theoretical)
                        ? relativeError(sumOfBoth.value, width.value, n, *theoretical)
                        : std::nanf("");
  }
  return results;
}

float exactStep(float a, float b, long long n) {
  Integer width(b), aUnits(a);
  mpz_sub(width.value, width.value, aUnits.value);
  return roundedQuotient(width.value, n, -149);
}
