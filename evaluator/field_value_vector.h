#pragma once

// The value field of compiled_batch_vector.cpp's lanes: the twin of
// field_value.h for four floats to a register (widened to doubles), built
// with 256-bit vector arithmetic (AVX2 and FMA). It gives what
// fieldReadingDouble and fieldReadingFloat give, bit for bit, and leaves to
// them the lanes whose values are outside its plain range or whose rounding
// it cannot be sure of. Only the x86-64 vector files include it.
//
// Hot: the reading of every group's field of every point of a run goes
// through fieldReadingsOf or replacingReadingsOf, and the final reading of
// every point through finalReadingsOf; for short texts such as ((x+1)*2)
// the readings are much of a batch's work (bench/evaluation_bench,
// BM_CompiledBatch). Each operation saved on a register counts: a batch
// whose lanes share a binade with one exponent is read with that binade's
// constants alone, the exponent is otherwise chosen before the digits are
// formed, lanes that share a binade keep their sign through the digits, the
// checks give certain lanes as masks tested once for all registers, and the
// float readings multiply by a reciprocal where the double reading divides.

#include <bit>
#include <cmath>
#include <cstdint>

#include "base/platform_config.h"
#include "evaluator/field_value.h"
#include "evaluator/vector_lanes.h"

static_assert(NEWTON_HAVE_INT128, "the tables below are built with a 128-bit integer");

namespace vector_field {

// 10^i for i = 0..7, exact in float; the lookups below take their entries
// from registers rather than gathering them from memory, which costs far
// more.
alignas(32) inline constexpr float kSmallTens[8] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};

// Whether the double r is at least 10^-j, exactly.
constexpr bool atLeastTenth(double r, int j) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(r);
  const int exponent = static_cast<int>(bits >> 52) - 1075;  // r = m * 2^exponent
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  unsigned __int128 scaled = m;
  for (int i = 0; i < j; ++i) scaled *= 10;
  return scaled >= static_cast<unsigned __int128>(1) << -exponent;
}

// 10^-j rounded up to a double: n * tenthUp(j) is never below n / 10^j, so
// its floor is the exact quotient's for every n below 10^9 (the error up is
// below 3.4e-7, and a quotient that is not whole keeps 10^-j from the next
// integer).
constexpr double tenthUp(int j) {
  double r = 1.0;
  for (int i = 0; i < j; ++i) r /= 10;
  while (!atLeastTenth(r, j)) r = std::bit_cast<double>(std::bit_cast<std::uint64_t>(r) + 1);
  while (j > 0 && atLeastTenth(std::bit_cast<double>(std::bit_cast<std::uint64_t>(r) - 1), j))
    r = std::bit_cast<double>(std::bit_cast<std::uint64_t>(r) - 1);
  return r;
}

// 10^-i for i = 0..7, rounded to nearest.
alignas(32) inline constexpr double kReciprocalTens[8] = {1.0,  1e-1, 1e-2, 1e-3,
                                                         1e-4, 1e-5, 1e-6, 1e-7};

alignas(32) inline constexpr double kTenthsUp[8] = {tenthUp(0), tenthUp(1), tenthUp(2),
                                                   tenthUp(3), tenthUp(4), tenthUp(5),
                                                   tenthUp(6), tenthUp(7)};

// How the fields of the floats of one binade and one sign are formed, for
// registers whose lanes all lie in one binade (the usual case: neighbouring
// abscissae, and the values of a function at them). [0] is for the lower of
// the two decimal exponents the binade's values can have, [1] the upper.
struct BinadeCase {
  double upperFrom;        // the smallest float of the binade with the upper exponent
  double scale[2];         // 10^s: |v| * scale rounded to an integer is the nine digits
  double tenth[2];         // tenthUp(j): the cut drops j digits
  double divisor[2];       // 10^decimals of the reading
  double reciprocal[2];    // 10^-decimals rounded to nearest
  double limitScale[2];    // kLimitScale * 10^decimals where plain, else 0
  std::int64_t plain[2];   // all ones where the field is plain
  // Every float of the binade has the lower exponent (none reaches
  // upperFrom), and its field is plain: the usual case, read without the
  // choice of an exponent or the check of the range.
  bool lowerOnly;
};

// The check on the double reading flags a lane whose residual digits - q *
// 10^decimals reaches binade(q) * 10^decimals * kLimitScale: half an ulp of
// q times the divisor, a little less (2^-53 * (1 - 2^-9)).
inline constexpr double kLimitScale = 0x1.ffp-54;

constexpr double exactPowerOfTen(int k) {
  double p = 1.0;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

// The smallest float of the binade [2^e, 2^(e+1)) whose nine digits at the
// lower decimal exponent, |v| * 10^s rounded to an integer, reach 10^9 and
// so move it to the upper exponent; 2^(e+1) when none does. The digits grow
// with the value, and |v| * 10^s is exact for a float and s <= 12, so the
// comparison |v| >= upperExponentFrom(e, s) tells the two exponents apart
// before any digit is formed. Ties round to even, and 10^9 is even: a
// product of 999999999.5 reaches it.
constexpr double upperExponentFrom(int e, int s) {
  double unit = 1.0;  // 2^(e-23), the spacing of the binade's floats
  for (int i = 0; i < 23 - e; ++i) unit /= 2;
  for (int i = 0; i < e - 23; ++i) unit *= 2;
  const double scale = exactPowerOfTen(s);
  std::uint32_t low = 0x800000, high = 0x1000000;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (static_cast<double>(middle) * unit * scale >= 999999999.5) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return static_cast<double>(low) * unit;
}

// The binade case of one biased double exponent and one sign, from the plain
// field's rule (field_detail::keptDigits) that the scalar tables use too.
constexpr BinadeCase makeBinadeCase(int biased, int negative) {
  BinadeCase c{0.0, {1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}, {0.0, 0.0}, {0, 0}, false};
  const int e = biased - 1023;
  // The lower decimal exponent of the binade is 8 - s. |v| * 10^s is exact in
  // double only up to s = 12: a binade astride the lowest plain exponent
  // (s = 13) is left to the lane by lane form.
  const int s = 8 - ((e * 1233) >> 12);
  if (s < 0 || s > 12) return c;
  c.upperFrom = upperExponentFrom(e, s);
  double binadeEnd = 1.0;  // 2^(e+1)
  for (int i = 0; i < e + 1; ++i) binadeEnd *= 2;
  for (int i = 0; i < -(e + 1); ++i) binadeEnd /= 2;
  for (int upper = 0; upper < 2; ++upper) {
    const int used = s - upper;  // 10^used scales the value to its nine digits
    const int X = 8 - used;
    const int kept = field_detail::keptDigits(negative, X);
    if (kept == 0) continue;
    c.scale[upper] = exactPowerOfTen(used);
    c.tenth[upper] = tenthUp(9 - kept);
    c.divisor[upper] = exactPowerOfTen(field_detail::readingDecimals(kept, X));
    c.reciprocal[upper] = 1.0 / c.divisor[upper];
    c.limitScale[upper] = c.divisor[upper] * kLimitScale;
    c.plain[upper] = -1;
  }
  c.lowerOnly = c.upperFrom == binadeEnd && c.plain[0] != 0;
  return c;
}

// Doubles of biased exponent 1007 to 1054: floats from 2^-16 up to 2^32.
inline constexpr int kFirstBinade = 1007;
inline constexpr int kBinadeCount = 48;

constexpr auto makeBinadeCases() {
  struct Table {
    BinadeCase cases[2][kBinadeCount];
  } table{};
  for (int negative = 0; negative < 2; ++negative) {
    for (int b = 0; b < kBinadeCount; ++b)
      table.cases[negative][b] = makeBinadeCase(kFirstBinade + b, negative);
  }
  return table;
}

inline constexpr auto kBinadeCases = makeBinadeCases();

// The entries table[i] of an 8-entry table of doubles, i in 0..7 in each
// lane (as a 64-bit integer), picked out of two registers.
INLINE_VECTOR_CODE __m256d lookupDouble(const double* table, __m256i index) {
  const __m256i twice = _mm256_add_epi64(index, index);
  // The two 32-bit halves of entry i are 2i and 2i+1 of a 4-entry register.
  const __m256i halves = _mm256_or_si256(
      twice, _mm256_slli_epi64(_mm256_add_epi64(twice, _mm256_set1_epi64x(1)), 32));
  const __m256 low = _mm256_permutevar8x32_ps(_mm256_castpd_ps(_mm256_load_pd(table)), halves);
  const __m256 high = _mm256_permutevar8x32_ps(_mm256_castpd_ps(_mm256_load_pd(table + 4)), halves);
  // Bit 2 of the index chooses the register.
  return _mm256_blendv_pd(_mm256_castps_pd(low), _mm256_castps_pd(high),
                          _mm256_castsi256_pd(_mm256_slli_epi64(index, 61)));
}

// 10^(i mod 8) for i in the low 32 bits of each lane, as doubles.
INLINE_VECTOR_CODE __m256d smallPowerOfTen(__m256i index) {
  const __m256i packed = _mm256_permutevar8x32_epi32(index, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
  const __m256 tens = _mm256_permutevar8x32_ps(_mm256_load_ps(kSmallTens), packed);
  return _mm256_cvtps_pd(_mm256_castps256_ps128(tens));
}

// The fields of n registers of lanes: the reading's magnitude is digits /
// 10^decimals. Each step is done for every register before the next, so
// that the long chains of dependent operations of the registers run side by
// side.
template <int n>
struct FieldDigits {
  __m256d digits[n];      // the kept digits with the value's sign, a whole number below 10^9
  __m256d divisor[n];     // 10^decimals
  __m256d reciprocal[n];  // 10^-decimals rounded to nearest
  __m256d limitScale[n];  // BinadeCase::limitScale
  __m256i plain[n];       // all ones in the lanes whose field is plain
};

// The binade case of n registers whose lanes share their sign and binary
// exponent; null when they do not, or lie outside the table.
template <int n>
INLINE_VECTOR_CODE const BinadeCase* sharedBinade(const __m256d* a, bool& negative) {
  const std::uint64_t first = std::bit_cast<std::uint64_t>(a[0][0]);
  const std::uint64_t top = first >> 52;  // sign and exponent
  // The bits where a lane differs from the first lane, gathered over all
  // the registers: two operations a register.
  const __m256i wanted = _mm256_set1_epi64x(static_cast<long long>(first));
  __m256i differ = _mm256_xor_si256(_mm256_castpd_si256(a[0]), wanted);
  for (int v = 1; v < n; ++v)
    differ = _mm256_or_si256(differ, _mm256_xor_si256(_mm256_castpd_si256(a[v]), wanted));
  const unsigned index = static_cast<unsigned>(top & 0x7FF) - kFirstBinade;
  const __m256i signAndExponent = _mm256_set1_epi64x(static_cast<long long>(0xFFF0000000000000));
  if (!_mm256_testz_si256(differ, signAndExponent) || index >= kBinadeCount) return nullptr;
  negative = top >> 11;
  return &kBinadeCases.cases[negative][index];
}

// plainDigits for registers that share one binade case: the decimal
// exponent, the scale, the cut and the divisor come from the table, and only
// the choice between the two exponents is made lane by lane. The lanes
// share their sign too, so the digits are formed with it: the product and
// its rounding to the nearest integer are symmetric, and the cut truncates
// toward zero.
template <int n, bool negative>
INLINE_VECTOR_CODE void binadeDigits(const __m256d* a, const BinadeCase& c, FieldDigits<n>& r) {
  const int nearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
  const int towardZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
  const __m256d plainLower = _mm256_castsi256_pd(_mm256_set1_epi64x(c.plain[0]));
  const __m256d plainUpper = _mm256_castsi256_pd(_mm256_set1_epi64x(c.plain[1]));
  const __m256d upperFrom = _mm256_set1_pd(negative ? -c.upperFrom : c.upperFrom);
#pragma GCC unroll 4
  for (int v = 0; v < n; ++v) {
    // The exponent is chosen before the digits are formed, from the
    // binade's first float with the upper exponent: one product and one
    // rounding instead of one for each exponent.
    const __m256d upper = negative ? _mm256_cmp_pd(a[v], upperFrom, _CMP_LE_OQ)
                                   : _mm256_cmp_pd(a[v], upperFrom, _CMP_GE_OQ);
    const __m256d scale =
        _mm256_blendv_pd(_mm256_set1_pd(c.scale[0]), _mm256_set1_pd(c.scale[1]), upper);
    const __m256d nine = _mm256_round_pd(_mm256_mul_pd(a[v], scale), nearest);
    const __m256d tenth =
        _mm256_blendv_pd(_mm256_set1_pd(c.tenth[0]), _mm256_set1_pd(c.tenth[1]), upper);
    r.divisor[v] =
        _mm256_blendv_pd(_mm256_set1_pd(c.divisor[0]), _mm256_set1_pd(c.divisor[1]), upper);
    r.reciprocal[v] = _mm256_blendv_pd(_mm256_set1_pd(c.reciprocal[0]),
                                       _mm256_set1_pd(c.reciprocal[1]), upper);
    r.limitScale[v] = _mm256_blendv_pd(_mm256_set1_pd(c.limitScale[0]),
                                       _mm256_set1_pd(c.limitScale[1]), upper);
    r.plain[v] = _mm256_castpd_si256(_mm256_blendv_pd(plainLower, plainUpper, upper));
    r.digits[v] = _mm256_round_pd(_mm256_mul_pd(nine, tenth), towardZero);
  }
}

// The lane by lane form below works out the plain field's rule from used,
// the power of ten that scales a value to its nine digits (the decimal
// exponent is 8 - used), and the sign: a field is plain for
// negative <= used <= 12 and its cut drops droppedDigits digits. These are
// the same rule as field_detail::keptDigits, which the check below holds
// them to over every exponent.
constexpr bool plainInLanes(int negative, int used) { return used >= negative && used <= 12; }

constexpr int droppedDigits(int negative, int used) {
  return 1 + negative + (used > 8 ? used - 8 : 0) - (used == negative);
}

constexpr bool lanesFollowKeptDigits() {
  for (int negative = 0; negative < 2; ++negative) {
    for (int used = -2; used <= 14; ++used) {
      const int kept = field_detail::keptDigits(negative, 8 - used);
      if (plainInLanes(negative, used) != (kept != 0)) return false;
      if (kept != 0 && droppedDigits(negative, used) != 9 - kept) return false;
    }
  }
  return true;
}
static_assert(lanesFollowKeptDigits());

// The field of each lane's float a, as field_value.h describes it: the
// nine significant digits of "%.9g" (|a| * 10^s is exact in double for
// s <= 12, and its rounding to an integer is "%.9g"'s), the digits the cut
// keeps, and the reading. A binade that straddles the lowest plain exponent
// (s = 13), values outside the plain range, zero, infinities and NaN are
// not plain here and go to the scalar code.
// Lanes of other binades work out, lane by lane, the plain field's rule
// that field_detail::keptDigits states and the binade table is built from.
template <int n>
INLINE_VECTOR_CODE void plainDigits(const __m256d* a, FieldDigits<n>& r) {
  bool negativeBinade = false;
  if (const BinadeCase* c = sharedBinade<n>(a, negativeBinade)) {
    if (negativeBinade) return binadeDigits<n, true>(a, *c, r);
    return binadeDigits<n, false>(a, *c, r);
  }
  const __m256d signBit = _mm256_set1_pd(-0.0);
  const int nearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
  __m256d sign[n], magnitude[n], scale[n], nine[n], lowerNine[n];
  __m256i negative[n], s[n], used[n], dropped[n];
#pragma GCC unroll 4
  for (int v = 0; v < n; ++v) {
    sign[v] = _mm256_and_pd(a[v], signBit);
    magnitude[v] = _mm256_andnot_pd(signBit, a[v]);
    negative[v] = _mm256_srli_epi64(_mm256_castpd_si256(sign[v]), 63);
  }
  // The binary exponent e, then the decimal exponent of 2^e: floor(e *
  // log10 2) = (e * 1233) >> 12 over the exponents that matter, in the low
  // 32 bits of each lane; s = 8 - that.
#pragma GCC unroll 4
  for (int v = 0; v < n; ++v) {
    const __m256i e = _mm256_sub_epi32(_mm256_srli_epi64(_mm256_castpd_si256(magnitude[v]), 52),
                                       _mm256_set1_epi64x(1023));
    const __m256i lower = _mm256_srai_epi32(_mm256_mullo_epi32(e, _mm256_set1_epi32(1233)), 12);
    s[v] = _mm256_and_si256(_mm256_sub_epi32(_mm256_set1_epi32(8), lower),
                            _mm256_set1_epi64x(0xFFFFFFFF));
    r.plain[v] = _mm256_cmpgt_epi64(_mm256_set1_epi64x(13), s[v]);  // 0 <= s <= 12
  }
  // 10^s, as 10^(s mod 8) times 10^8 from s = 8 on: exact.
#pragma GCC unroll 4
  for (int v = 0; v < n; ++v) {
    const __m256d overEight = _mm256_castsi256_pd(_mm256_cmpgt_epi64(s[v], _mm256_set1_epi64x(7)));
    scale[v] = _mm256_mul_pd(smallPowerOfTen(s[v]),
                             _mm256_blendv_pd(_mm256_set1_pd(1.0), _mm256_set1_pd(1e8), overEight));
  }
  // Nine digits at the lower decimal exponent and at the upper one, whose
  // scale is 10^(s-1) (10^s * 0.1 rounds to it exactly); 10^9 or more at
  // the lower one moves the value to the upper one.
#pragma GCC unroll 4
  for (int v = 0; v < n; ++v) {
    lowerNine[v] = _mm256_round_pd(_mm256_mul_pd(magnitude[v], scale[v]), nearest);
    nine[v] = _mm256_round_pd(
        _mm256_mul_pd(magnitude[v], _mm256_mul_pd(scale[v], _mm256_set1_pd(0.1))), nearest);
  }
#pragma GCC unroll 4
  for (int v = 0; v < n; ++v) {
    const __m256d upper = _mm256_cmp_pd(lowerNine[v], _mm256_set1_pd(1e9), _CMP_GE_OQ);
    nine[v] = _mm256_blendv_pd(lowerNine[v], nine[v], upper);
    used[v] = _mm256_add_epi64(s[v], _mm256_castpd_si256(upper));  // s - 1 when upper
    // plainInLanes: -4 <= 8 - used <= 8 - negative (used <= 12 holds by s).
    r.plain[v] = _mm256_and_si256(
        r.plain[v], _mm256_cmpgt_epi64(used[v], _mm256_sub_epi64(negative[v], _mm256_set1_epi64x(1))));
    used[v] = _mm256_and_si256(used[v], _mm256_set1_epi64x(15));
  }
  // The cut drops j = droppedDigits(negative, used) digits: 1 + negative +
  // max(used - 8, 0), one fewer when the value has all its digits before the
  // point (used == negative).
#pragma GCC unroll 4
  for (int v = 0; v < n; ++v) {
    const __m256i belowOne = _mm256_max_epi32(_mm256_sub_epi32(used[v], _mm256_set1_epi64x(8)),
                                              _mm256_setzero_si256());
    __m256i j = _mm256_add_epi64(_mm256_add_epi64(_mm256_set1_epi64x(1), negative[v]), belowOne);
    j = _mm256_add_epi64(j, _mm256_cmpeq_epi64(used[v], negative[v]));
    dropped[v] = _mm256_and_si256(j, _mm256_set1_epi64x(7));
  }
#pragma GCC unroll 4
  for (int v = 0; v < n; ++v) {
    const __m256d digits =
        _mm256_floor_pd(_mm256_mul_pd(nine[v], lookupDouble(kTenthsUp, dropped[v])));
    r.digits[v] = _mm256_or_pd(digits, sign[v]);
    // decimals = used - dropped, at most 7.
    const __m256i decimals = _mm256_sub_epi64(used[v], dropped[v]);
    r.divisor[v] = smallPowerOfTen(decimals);
    r.reciprocal[v] = lookupDouble(kReciprocalTens, decimals);
    r.limitScale[v] = _mm256_and_pd(_mm256_mul_pd(r.divisor[v], _mm256_set1_pd(kLimitScale)),
                                    _mm256_castsi256_pd(r.plain[v]));
  }
}

// The readings of each lane's field as double (fieldReadingDouble); the
// lanes left to the scalar code are clear in certain[v]. The reading
// rounded to 64 bits and then to double differs from the quotient rounded
// once only if the exact quotient lies within 2^-12 of an ulp of a midpoint
// between two doubles, and then |residual| is close to half an ulp times
// the divisor.
template <int n>
INLINE_VECTOR_CODE void fieldReadingDoubles(const __m256d* a, __m256d* readings, __m256d* certain) {
  FieldDigits<n> r;
  plainDigits<n>(a, r);
  __m256d q[n], residual[n];
#pragma GCC unroll 4
  for (int v = 0; v < n; ++v) q[v] = _mm256_div_pd(r.digits[v], r.divisor[v]);
#pragma GCC unroll 4
  for (int v = 0; v < n; ++v) residual[v] = _mm256_fnmadd_pd(q[v], r.divisor[v], r.digits[v]);
#pragma GCC unroll 4
  for (int v = 0; v < n; ++v) {
    const __m256d binade =
        _mm256_and_pd(q[v], _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000)));
    // Half an ulp, a little less, times the divisor; 0 where the field is
    // not plain, which leaves every such lane uncertain, as does a residual
    // that is not a number (the comparison is false when unordered).
    const __m256d limit = _mm256_mul_pd(binade, r.limitScale[v]);
    const __m256d distance = _mm256_andnot_pd(_mm256_set1_pd(-0.0), residual[v]);
    certain[v] = _mm256_cmp_pd(distance, limit, _CMP_LT_OQ);
    readings[v] = q[v];
  }
}

// The same rounded to float (fieldReadingFloat), as doubles. The float
// needs no correctly rounded double, so there is no division: digits times
// 10^-decimals rounded to nearest (a relative error of at most 2^-53, under
// one ulp of the product), rounded once more, is within one and a half ulps
// of the exact quotient. It rounds to the same float as the exact quotient,
// and as the 64-bit reading, unless a midpoint between two floats lies
// within four ulps of it; those lanes go to the scalar code.
// The same float is the reading rounded to double and then to float (where
// a field replaces the running value): the double lies within half an ulp
// of the 64-bit reading, so with no midpoint within four ulps of q its
// rounding to float cannot differ either.
template <int n>
INLINE_VECTOR_CODE void fieldReadingFloats(const __m256d* a, __m256d* readings, __m256d* certain) {
  FieldDigits<n> r;
  plainDigits<n>(a, r);
#pragma GCC unroll 4
  for (int v = 0; v < n; ++v) {
    const __m256d q = _mm256_mul_pd(r.digits[v], r.reciprocal[v]);
    certain[v] = _mm256_castsi256_pd(_mm256_and_si256(awayFromFloatMidpoint<4, 4>(q), r.plain[v]));
    readings[v] = _mm256_cvtps_pd(_mm256_cvtpd_ps(q));
  }
}

// The value fields of n registers (a batch) read back: as double; for the
// final reading as float (in doubles); or, for a field that replaces the
// running value, as double rounded to float (in doubles), which is the
// final reading's vector part with another scalar fallback. Outside the
// binades of lowerOnlyReadings the vector part is done kSideBySide
// registers at a time, so that their long chains of dependent operations
// overlap; more would not fit in the 16 registers.
inline constexpr int kSideBySide = 4;

enum class Reading { kField, kFinal, kReplacing };

// The readings of n registers whose lanes share a binade where every float
// has the lower exponent and a plain field (BinadeCase::lowerOnly), each
// formed from start to end with the binade's constants: false, with nothing
// done, for other registers. The digits are formed with the lanes' sign, as
// binadeDigits does, and the checks are those of fieldReadingDoubles and
// fieldReadingFloats.
// Hot: most binades (the values of [1, 2), [2, 4), [0.5, 1) ...), where a
// register's reading is a dozen operations; evaluation_bench's ((x+1)*2)
// reads all its fields here.
template <int n, Reading reading>
INLINE_VECTOR_CODE bool lowerOnlyReadings(const __m256d* a, __m256d* readings, __m256d* certain) {
  bool negative = false;
  const BinadeCase* c = sharedBinade<n>(a, negative);
  if (c == nullptr || !c->lowerOnly) return false;
  const int nearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
  const int towardZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
  const __m256d scale = _mm256_set1_pd(c->scale[0]);
  const __m256d tenth = _mm256_set1_pd(c->tenth[0]);
#pragma GCC unroll 4
  for (int v = 0; v < n; ++v) {
    const __m256d nine = _mm256_round_pd(_mm256_mul_pd(a[v], scale), nearest);
    const __m256d digits = _mm256_round_pd(_mm256_mul_pd(nine, tenth), towardZero);
    if constexpr (reading == Reading::kField) {
      const __m256d divisor = _mm256_set1_pd(c->divisor[0]);
      const __m256d q = _mm256_div_pd(digits, divisor);
      const __m256d residual = _mm256_fnmadd_pd(q, divisor, digits);
      const __m256d binade =
          _mm256_and_pd(q, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000)));
      const __m256d limit = _mm256_mul_pd(binade, _mm256_set1_pd(c->limitScale[0]));
      const __m256d distance = _mm256_andnot_pd(_mm256_set1_pd(-0.0), residual);
      certain[v] = _mm256_cmp_pd(distance, limit, _CMP_LT_OQ);
      readings[v] = q;
    } else {
      const __m256d q = _mm256_mul_pd(digits, _mm256_set1_pd(c->reciprocal[0]));
      certain[v] = _mm256_castsi256_pd(awayFromFloatMidpoint<4, 4>(q));
      readings[v] = _mm256_cvtps_pd(_mm256_cvtpd_ps(q));
    }
  }
  return true;
}

// Only the lanes read by the scalar code can have a float reading beyond
// the float range (a field with an exponent reads as up to 3.403e38), since
// the vector code reads plain fields alone: for such a lane of a float
// reading notFinite(register, lane) is called, in the scalar code's branch,
// and the reading is left as it is.
struct IgnoreNotFinite {
  void operator()(int, int) const {}
};

template <int n, Reading reading, class NotFinite = IgnoreNotFinite>
INLINE_VECTOR_CODE void readingsOf(const __m256d* a, __m256d* readings,
                                   const NotFinite& notFinite = {}) {
  constexpr int side = n < kSideBySide ? n : kSideBySide;
  static_assert(n % side == 0);
  __m256d certain[n];
  // All the registers in one such binade: one test of the binade for all.
  const bool allLowerOnly = n > side && lowerOnlyReadings<n, reading>(a, readings, certain);
  for (int first = 0; first < n && !allLowerOnly; first += side) {
    if (lowerOnlyReadings<side, reading>(a + first, readings + first, certain + first)) continue;
    if constexpr (reading == Reading::kField) {
      fieldReadingDoubles<side>(a + first, readings + first, certain + first);
    } else {
      fieldReadingFloats<side>(a + first, readings + first, certain + first);
    }
  }
  // Uncertain lanes are rare: one test for all the registers, and the lanes
  // are looked at one register at a time only when it finds one.
  __m256d allCertain = certain[0];
  for (int v = 1; v < n; ++v) allCertain = _mm256_and_pd(allCertain, certain[v]);
  if (_mm256_testc_pd(allCertain, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)))) return;
  for (int v = 0; v < n; ++v) {
    const int scalarLanes = lanesNotSet(certain[v]);
    if (scalarLanes == 0) continue;
    for (int k = 0; k < kLanes; ++k) {
      if (!(scalarLanes >> k & 1)) continue;
      const float value = static_cast<float>(a[v][k]);
      if constexpr (reading == Reading::kField) {
        readings[v][k] = fieldReadingDouble(value);
      } else {
        const float floatReading = reading == Reading::kFinal
                                       ? fieldReadingFloat(value)
                                       : static_cast<float>(fieldReadingDouble(value));
        readings[v][k] = floatReading;
        if (!std::isfinite(floatReading)) notFinite(v, k);
      }
    }
  }
}

// All three are inlined into their callers: a call of its own would add to
// every reading of a batch the prologue with its stack alignment and load
// the constants again.
template <int n>
INLINE_VECTOR_CODE void fieldReadingsOf(const __m256d* a, __m256d* readings) {
  readingsOf<n, Reading::kField>(a, readings);
}

// The floats of the fields' readings rounded to double (float of
// fieldReadingDouble), in doubles: what a field that replaces the running
// value gives before replacingFloat's sign of zero. No division, unlike
// fieldReadingsOf.
template <int n, class NotFinite = IgnoreNotFinite>
INLINE_VECTOR_CODE void replacingReadingsOf(const __m256d* a, __m256d* readings,
                                            const NotFinite& notFinite = {}) {
  readingsOf<n, Reading::kReplacing>(a, readings, notFinite);
}

template <int n, class NotFinite = IgnoreNotFinite>
INLINE_VECTOR_CODE void finalReadingsOf(const __m256d* a, __m256d* readings,
                                        const NotFinite& notFinite = {}) {
  readingsOf<n, Reading::kFinal>(a, readings, notFinite);
}

}  // namespace vector_field
