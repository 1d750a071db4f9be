#include "evaluator/vector_functions.h"

#include <cmath>
#include <cstdint>

#include "evaluator/group_scan.h"

// Hot: every point of a function with a named group passes here once per
// such group, in place of libm's function on the double rounded to float;
// bench/vector_functions_bench times each against the scalar code.

namespace {

// pi/2 as the sum of three doubles. P1 * k is a multiple of 2^-52 and x is
// one of 2^-24 once k is not 0, so x - k * P1 is exact for |x| < 2^20: the
// reduction's only errors are the roundings of the two steps after it
// (2^-53 of r each) and the part of pi/2 beyond P3, below 2^-164 a unit of k.
constexpr double kHalfPi1 = 0x1.921fb54442d18p+0;
constexpr double kHalfPi2 = 0x1.1a62633145c07p-54;
constexpr double kHalfPi3 = -0x1.f1976b7ed8fbcp-110;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// Taylor coefficients, rounded to double. On |r| <= 0.786 (pi/4 and the
// error of rounding x * 2/pi to an integer) the sine's series stopped after
// r^15 errs by at most r^17/17!, below 2^-53 of the sine; the cosine's
// stopped after r^14 by r^16/16!, below 2^-49 of the cosine (at least 0.7).
constexpr double kSine[7] = {
    -1.0 / 6,
    1.0 / 120,
    -1.0 / 5040,
    1.0 / 362880,
    -1.0 / 39916800,
    1.0 / 6227020800,
    -1.0 / 1307674368000,
};
constexpr double kCosine[7] = {
    -1.0 / 2,
    1.0 / 24,
    -1.0 / 720,
    1.0 / 40320,
    -1.0 / 3628800,
    1.0 / 479001600,
    -1.0 / 87178291200,
};

// ln 2 in two parts, the first with 32 significant bits so that e * kLn2High
// is exact for every binary exponent e of a double.
constexpr double kLn2High = 0x1.62e42fee00000p-1;
constexpr double kLn2Low = 0x1.a39ef35793c76p-33;
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;

// ln m = 2 atanh f with f = (m - 1) / (m + 1), m in [sqrt 2 / 2, sqrt 2), so
// |f| < 0.1716: 2 (f + f^3/3 + ... + f^17/17) errs by less than 2^-50 of
// ln m. These are 1/3, 1/5, ..., 1/17.
constexpr double kAtanh[8] = {
    1.0 / 3, 1.0 / 5, 1.0 / 7, 1.0 / 9, 1.0 / 11, 1.0 / 13, 1.0 / 15, 1.0 / 17,
};

// c[0] + c[1] z + ... + c[n-1] z^(n-1) for n of 7 or 8, by Estrin's
// scheme: pairs of coefficients joined by z, pairs of those by z^2, then by
// z^4, so that the chain of dependent operations is three multiply-adds
// long rather than n - 1.
template <int n>
INLINE_VECTOR_CODE __m256d polynomial(const double (&c)[n], __m256d z) {
  static_assert(n == 7 || n == 8);
  const __m256d z2 = _mm256_mul_pd(z, z);
  const __m256d z4 = _mm256_mul_pd(z2, z2);
  const __m256d p01 = _mm256_fmadd_pd(_mm256_set1_pd(c[1]), z, _mm256_set1_pd(c[0]));
  const __m256d p23 = _mm256_fmadd_pd(_mm256_set1_pd(c[3]), z, _mm256_set1_pd(c[2]));
  const __m256d p45 = _mm256_fmadd_pd(_mm256_set1_pd(c[5]), z, _mm256_set1_pd(c[4]));
  __m256d p67 = _mm256_set1_pd(c[6]);
  if constexpr (n == 8) p67 = _mm256_fmadd_pd(_mm256_set1_pd(c[7]), z, p67);
  const __m256d p0123 = _mm256_fmadd_pd(p23, z2, p01);
  const __m256d p4567 = _mm256_fmadd_pd(p67, z2, p45);
  return _mm256_fmadd_pd(p4567, z4, p0123);
}

INLINE_VECTOR_CODE __m256d magnitudeOf(__m256d v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }

// All ones in the lanes not in (0, infinity): NaN, zero, negative or
// infinite.
INLINE_VECTOR_CODE __m256d notPositiveAndFinite(__m256d x) {
  const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_GT_OQ),
                                       _mm256_cmp_pd(x, _mm256_set1_pd(INFINITY), _CMP_LT_OQ));
  return _mm256_xor_pd(inside, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)));
}

// The lanes of an approximation whose rounding to float could differ from
// that of libm's result, or that are not normal floats, joined to the lanes
// already flagged; each lane's approximation rounded to float, as double.
//
// Why the window suffices: the approximation A lies within 2^7 units of the
// last place of its binade of the exact value (a relative error of 2^-46 is
// 2^7 of those units even at the top of the binade), and libm's result L
// within one unit of its own binade, at most two of A's: L and A are less
// than 2^7 + 2 units apart. Float midpoints have
// the bit pattern ...1 000...0 in those 29 low bits; one that is more than
// kMidpointWindow units from A is beyond L too, and A and L round to the same
// float. A midpoint is never next to a power of two, where the unit changes.
INLINE_VECTOR_CODE __m256d roundedUnlessNearMidpoint(__m256d a, __m256d flagged, int& scalarLanes) {
  const __m256d magnitude = magnitudeOf(a);
  const __m256d normal = _mm256_and_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p-126), _CMP_GE_OQ),
                                       _mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p127), _CMP_LT_OQ));
  const __m256i low = _mm256_sub_epi64(
      _mm256_and_si256(_mm256_castpd_si256(a), _mm256_set1_epi64x(0x1FFFFFFF)),
      _mm256_set1_epi64x(0x10000000));
  const __m256i near =
      _mm256_and_si256(_mm256_cmpgt_epi64(low, _mm256_set1_epi64x(-kMidpointWindow - 1)),
                       _mm256_cmpgt_epi64(_mm256_set1_epi64x(kMidpointWindow + 1), low));
  const __m256d passed = _mm256_andnot_pd(_mm256_or_pd(flagged, _mm256_castsi256_pd(near)), normal);
  scalarLanes = lanesNotSet(passed);
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(a));
}

// x reduced to r = x - k pi/2, with r^2 and k's two low bits (in each
// lane's 64-bit integer), for |x| < kTrigonometricLimit; the lanes beyond it
// are set in outOfRange.
struct Reduced {
  __m256d r;
  __m256d z;
  __m256i quadrant;
  __m256d outOfRange;
};

INLINE_VECTOR_CODE Reduced reduce(__m256d x) {
  Reduced out;
  out.outOfRange =
      _mm256_cmp_pd(magnitudeOf(x), _mm256_set1_pd(kTrigonometricLimit), _CMP_NLT_UQ);
  const __m256d k = _mm256_round_pd(_mm256_mul_pd(x, _mm256_set1_pd(kTwoOverPi)),
                                    _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  __m256d r = _mm256_fnmadd_pd(k, _mm256_set1_pd(kHalfPi1), x);
  r = _mm256_fnmadd_pd(k, _mm256_set1_pd(kHalfPi2), r);
  out.r = _mm256_fnmadd_pd(k, _mm256_set1_pd(kHalfPi3), r);
  out.z = _mm256_mul_pd(out.r, out.r);
  // k + 1.5 * 2^52 holds k in the low bits of its significand, also when k
  // is negative (two's complement modulo 2^51).
  out.quadrant = _mm256_castpd_si256(_mm256_add_pd(k, _mm256_set1_pd(0x1.8p52)));
  return out;
}

// The rounding errors: the reduction's two make r err by 2^-52 of itself,
// and so the sine and cosine of r by at most as much (|r cot r| and
// |r tan r| stay below 1 on |r| <= 0.786). The polynomial p in z = r^2 is
// found to a few units of its last place (its terms shrink by more than 6
// from one to the next), and reaches sin r = r + r z p and cos r = 1 + z p
// scaled by |z p| / result < 0.45; the last multiplication and sum add a
// unit each. In all below 2^-49 of the result; with the series' own error,
// below 2^-48.
INLINE_VECTOR_CODE __m256d sineOfReduced(const Reduced& x) {
  return _mm256_fmadd_pd(_mm256_mul_pd(x.r, x.z), polynomial(kSine, x.z), x.r);
}

INLINE_VECTOR_CODE __m256d cosineOfReduced(const Reduced& x) {
  return _mm256_fmadd_pd(x.z, polynomial(kCosine, x.z), _mm256_set1_pd(1.0));
}

// The sign bit set where k is odd: what blendv chooses by.
INLINE_VECTOR_CODE __m256i oddQuadrant(__m256i quadrant) { return _mm256_slli_epi64(quadrant, 63); }

// The sign bit of each lane where bit 1 of the quadrant q + offset is set.
INLINE_VECTOR_CODE __m256d negatedWhere(__m256i quadrant, long long offset) {
  const __m256i q = _mm256_add_epi64(quadrant, _mm256_set1_epi64x(offset));
  return _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(q, _mm256_set1_epi64x(2)), 62));
}

// sin(r + k pi/2) is sin r, cos r, -sin r, -cos r for k mod 4 = 0, 1, 2, 3.
INLINE_VECTOR_CODE __m256d sineApproximation(__m256d x, __m256d& flagged) {
  const Reduced r = reduce(x);
  flagged = r.outOfRange;
  const __m256d odd = _mm256_castsi256_pd(oddQuadrant(r.quadrant));
  const __m256d value = _mm256_blendv_pd(sineOfReduced(r), cosineOfReduced(r), odd);
  return _mm256_xor_pd(value, negatedWhere(r.quadrant, 0));
}

// cos(r + k pi/2) is cos r, -sin r, -cos r, sin r.
INLINE_VECTOR_CODE __m256d cosineApproximation(__m256d x, __m256d& flagged) {
  const Reduced r = reduce(x);
  flagged = r.outOfRange;
  const __m256d odd = _mm256_castsi256_pd(oddQuadrant(r.quadrant));
  const __m256d value = _mm256_blendv_pd(cosineOfReduced(r), sineOfReduced(r), odd);
  return _mm256_xor_pd(value, negatedWhere(r.quadrant, 1));
}

// tan(r + k pi/2) is sin r / cos r for even k, -cos r / sin r for odd k:
// the errors of the two and of the division add up to less than 2^-46.
INLINE_VECTOR_CODE __m256d tangentApproximation(__m256d x, __m256d& flagged) {
  const Reduced r = reduce(x);
  flagged = r.outOfRange;
  const __m256d sine = sineOfReduced(r);
  const __m256d cosine = cosineOfReduced(r);
  const __m256d odd = _mm256_castsi256_pd(oddQuadrant(r.quadrant));
  const __m256d numerator = _mm256_blendv_pd(sine, cosine, odd);
  const __m256d denominator = _mm256_blendv_pd(cosine, sine, odd);
  const __m256d quotient = _mm256_div_pd(numerator, denominator);
  return _mm256_xor_pd(quotient, _mm256_and_pd(odd, _mm256_set1_pd(-0.0)));
}

// ln x = e ln 2 + ln m for x = m 2^e, m in [sqrt 2 / 2, sqrt 2); lanes not
// above 0 or not finite are flagged (libm gives no finite value there). m - 1 and m + 1
// are exact (m has 24 significant bits), f is rounded once, 2 f once more in
// the sum that forms ln m, and e ln 2 adds two roundings; where e is not 0,
// |e ln 2| is at least twice |ln m|, so the sum loses at most a factor 3 of
// relative accuracy: less than 2^-48 in all.
INLINE_VECTOR_CODE __m256d logarithmApproximation(__m256d x, __m256d& flagged) {
  flagged = notPositiveAndFinite(x);
  const __m256i bits = _mm256_castpd_si256(x);
  // The significand with the exponent of 1, in [1, 2).
  const __m256d significand = _mm256_castsi256_pd(
      _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi64x(0x000FFFFFFFFFFFFF)),
                      _mm256_set1_epi64x(0x3FF0000000000000)));
  // The biased exponent as a double: 2^52 + e_biased, less 2^52 + 1023.
  const __m256d exponent = _mm256_sub_pd(
      _mm256_castsi256_pd(
          _mm256_or_si256(_mm256_srli_epi64(bits, 52), _mm256_set1_epi64x(0x4330000000000000))),
      _mm256_set1_pd(0x1p52 + 1023));
  const __m256d upper = _mm256_cmp_pd(significand, _mm256_set1_pd(kSqrt2), _CMP_GE_OQ);
  const __m256d m =
      _mm256_blendv_pd(significand, _mm256_mul_pd(significand, _mm256_set1_pd(0.5)), upper);
  const __m256d e = _mm256_add_pd(exponent, _mm256_and_pd(upper, _mm256_set1_pd(1.0)));
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d f = _mm256_div_pd(_mm256_sub_pd(m, one), _mm256_add_pd(m, one));
  const __m256d twiceF = _mm256_add_pd(f, f);
  const __m256d w = _mm256_mul_pd(f, f);
  const __m256d lnM = _mm256_fmadd_pd(_mm256_mul_pd(twiceF, w), polynomial(kAtanh, w), twiceF);
  const __m256d low = _mm256_fmadd_pd(e, _mm256_set1_pd(kLn2Low), lnM);
  return _mm256_fmadd_pd(e, _mm256_set1_pd(kLn2High), low);
}

// The square root of a positive float, rounded to double, is never within
// four units of its last place of a midpoint between two floats (v - m^2
// for a float v and a midpoint m is an odd multiple of m's last place
// squared), so the correctly rounded root and libm's pow(v, 0.5), which errs
// by less than one unit, round to the same float, and the root of a float
// is always a normal float: no midpoint check is needed. Lanes not above 0
// (which applyFunction refuses) or not finite are flagged.
INLINE_VECTOR_CODE __m256d squareRootApproximation(__m256d x, __m256d& flagged) {
  flagged = notPositiveAndFinite(x);
  return _mm256_sqrt_pd(x);
}

INLINE_VECTOR_CODE __m256d roundedSquareRoot(__m256d a, __m256d flagged, int& scalarLanes) {
  scalarLanes = _mm256_movemask_pd(flagged);
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(a));
}

// The approximation of the named function whose code is function, and the
// lanes it cannot answer for whatever the value.
template <int function>
INLINE_VECTOR_CODE __m256d approximation(__m256d x, __m256d& flagged) {
  static_assert(function == kSen || function == kCos || function == kTan || function == kLn ||
                function == kRad);
  if constexpr (function == kSen) {
    return sineApproximation(x, flagged);
  } else if constexpr (function == kCos) {
    return cosineApproximation(x, flagged);
  } else if constexpr (function == kTan) {
    return tangentApproximation(x, flagged);
  } else if constexpr (function == kLn) {
    return logarithmApproximation(x, flagged);
  } else {
    return squareRootApproximation(x, flagged);
  }
}

// The approximation a rounded to float, with the lanes whose float could
// differ from applyFunction's set in scalarLanes.
template <int function>
INLINE_VECTOR_CODE __m256d guarded(__m256d a, __m256d flagged, int& scalarLanes) {
  if constexpr (function == kRad) {
    return roundedSquareRoot(a, flagged, scalarLanes);
  } else {
    return roundedUnlessNearMidpoint(a, flagged, scalarLanes);
  }
}

// The registers one after another: they are independent, so the processor
// overlaps the long chain of one with the next.
template <int function>
INLINE_VECTOR_CODE void lanesOf(const __m256d* x, int count, __m256d* results, int* scalarLanes) {
  for (int v = 0; v < count; ++v) {
    __m256d flagged;
    const __m256d a = approximation<function>(x[v], flagged);
    results[v] = guarded<function>(a, flagged, scalarLanes[v]);
  }
}

}  // namespace

VECTOR_CODE void functionOfLanes(int function, const __m256d* x, int count, __m256d* results,
                                 int* scalarLanes) {
  switch (function) {
    case kSen: return lanesOf<kSen>(x, count, results, scalarLanes);
    case kCos: return lanesOf<kCos>(x, count, results, scalarLanes);
    case kTan: return lanesOf<kTan>(x, count, results, scalarLanes);
    case kLn: return lanesOf<kLn>(x, count, results, scalarLanes);
    default: return lanesOf<kRad>(x, count, results, scalarLanes);
  }
}

VECTOR_CODE int applyFunctionVector(int function, const float* x, float* values,
                                    double* approximations) {
  const __m256d lanes = _mm256_cvtps_pd(_mm_loadu_ps(x));
  __m256d result;
  int scalarLanes;
  functionOfLanes(function, &lanes, 1, &result, &scalarLanes);
  _mm_storeu_ps(values, _mm256_cvtpd_ps(result));
  __m256d flagged;
  __m256d a;
  switch (function) {
    case kSen: a = approximation<kSen>(lanes, flagged); break;
    case kCos: a = approximation<kCos>(lanes, flagged); break;
    case kTan: a = approximation<kTan>(lanes, flagged); break;
    case kLn: a = approximation<kLn>(lanes, flagged); break;
    default: a = approximation<kRad>(lanes, flagged); break;
  }
  _mm256_storeu_pd(approximations, a);
  return scalarLanes;
}
