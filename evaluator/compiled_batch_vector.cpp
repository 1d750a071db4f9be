#include "evaluator/compiled_batch_vector.h"

#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "evaluator/arithmetic.h"
#include "evaluator/field_value.h"
#include "evaluator/group_scan.h"

// Only the functions marked so use the vector instructions; the rest of the
// program runs on any x86-64.
#define VECTOR_CODE __attribute__((target("avx2,fma")))

namespace {

constexpr int kLanes = 4;
constexpr int kVectors = kBatch / kLanes;
static_assert(kBatch % kLanes == 0);
static_assert(kBatch <= 32);  // the failed points of a batch are the bits of an unsigned
constexpr int kAllLanes = (1 << kLanes) - 1;

// 10^i for i = 0..7, exact in float; the lookups below take their entries
// from registers, which is much faster than gathering them from memory.
alignas(32) const float kSmallTens[8] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};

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

alignas(32) const double kTenthsUp[8] = {tenthUp(0), tenthUp(1), tenthUp(2), tenthUp(3),
                                         tenthUp(4), tenthUp(5), tenthUp(6), tenthUp(7)};

// How the fields of the floats of one binade and one sign are formed, for
// registers whose lanes all lie in one binade (the usual case: neighbouring
// abscissae, and the values of a function at them). [0] is for the lower of
// the two decimal exponents the binade's values can have, [1] the upper.
struct BinadeCase {
  double scale[2];         // 10^s: |v| * scale rounded to an integer is the nine digits
  double tenth[2];         // tenthUp(j): the cut drops j digits
  double divisor[2];       // 10^decimals of the reading
  std::int64_t plain[2];   // all ones where the field is plain
};

constexpr double exactPowerOfTen(int k) {
  double p = 1.0;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

// The same rules as plainQuotients below, worked out once per binade.
constexpr BinadeCase makeBinadeCase(int biased, int negative) {
  BinadeCase c{{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}, {0, 0}};
  const int e = biased - 1023;
  const int s = 8 - ((e * 1233) >> 12);
  if (s < 0 || s > 12) return c;  // outside the plain range, or astride its lowest exponent
  for (int upper = 0; upper < 2; ++upper) {
    const int used = s - upper;
    if (used < negative) continue;
    const int j = 1 + negative + (used > 8 ? used - 8 : 0) - (used == negative);
    c.scale[upper] = exactPowerOfTen(used);
    c.tenth[upper] = tenthUp(j);
    c.divisor[upper] = exactPowerOfTen(used - j);
    c.plain[upper] = -1;
  }
  return c;
}

// Doubles of biased exponent 1007 to 1054: floats from 2^-16 up to 2^32.
constexpr int kFirstBinade = 1007;
constexpr int kBinadeCount = 48;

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

constexpr auto kBinadeCases = makeBinadeCases();

#define EACH _Pragma("GCC unroll 4") for (int v = 0; v < n; ++v)

#define INLINE_VECTOR_CODE __attribute__((target("avx2,fma"), always_inline)) inline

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

// The readings of the fields of n registers of lanes as |digits| /
// 10^decimals rounded once to double, with what the checks need. Each step
// is done for every register before the next, so that the long chains of
// dependent operations of the registers run side by side.
template <int n>
struct Quotients {
  __m256d q[n];         // the magnitude of the reading, rounded to double
  __m256d residual[n];  // digits - q * 10^decimals, exact
  __m256d divisor[n];   // 10^decimals
  __m256d sign[n];      // the sign bit of the negative lanes
  __m256i plain[n];     // all ones in the lanes whose field is plain
};


// The field of each lane's float a, as field_value.h describes it: the
// nine significant digits of "%.9g" (|a| * 10^s is exact in double for
// s <= 12, and its rounding to an integer is "%.9g"'s), the digits the cut
// keeps, and the reading. A binade that straddles the lowest plain exponent
// (s = 13), values outside the plain range, zero, infinities and NaN are
// not plain here and go to the scalar code.
// The binade case of n registers whose lanes share their sign and binary
// exponent; null when they do not, or lie outside the table.
template <int n>
INLINE_VECTOR_CODE const BinadeCase* sharedBinade(const __m256d* a) {
  const std::uint64_t top = std::bit_cast<std::uint64_t>(a[0][0]) >> 52;  // sign and exponent
  const __m256i wanted = _mm256_set1_epi64x(static_cast<long long>(top));
  __m256i same = _mm256_cmpeq_epi64(_mm256_srli_epi64(_mm256_castpd_si256(a[0]), 52), wanted);
  for (int v = 1; v < n; ++v)
    same = _mm256_and_si256(
        same, _mm256_cmpeq_epi64(_mm256_srli_epi64(_mm256_castpd_si256(a[v]), 52), wanted));
  const unsigned index = static_cast<unsigned>(top & 0x7FF) - kFirstBinade;
  if (_mm256_movemask_pd(_mm256_castsi256_pd(same)) != kAllLanes || index >= kBinadeCount)
    return nullptr;
  return &kBinadeCases.cases[top >> 11][index];
}

// plainQuotients for registers that share one binade case: the decimal
// exponent, the scale, the cut and the divisor come from the table, and only
// the choice between the two exponents is made lane by lane.
template <int n>
INLINE_VECTOR_CODE void binadeQuotients(const __m256d* a, const BinadeCase& c, Quotients<n>& r) {
  const __m256d signBit = _mm256_set1_pd(-0.0);
  const int nearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
  const __m256d plainLower = _mm256_castsi256_pd(_mm256_set1_epi64x(c.plain[0]));
  const __m256d plainUpper = _mm256_castsi256_pd(_mm256_set1_epi64x(c.plain[1]));
  __m256d digits[n];
  EACH {
    r.sign[v] = _mm256_and_pd(a[v], signBit);
    const __m256d magnitude = _mm256_andnot_pd(signBit, a[v]);
    const __m256d lowerNine =
        _mm256_round_pd(_mm256_mul_pd(magnitude, _mm256_set1_pd(c.scale[0])), nearest);
    const __m256d upperNine =
        _mm256_round_pd(_mm256_mul_pd(magnitude, _mm256_set1_pd(c.scale[1])), nearest);
    const __m256d upper = _mm256_cmp_pd(lowerNine, _mm256_set1_pd(1e9), _CMP_GE_OQ);
    const __m256d nine = _mm256_blendv_pd(lowerNine, upperNine, upper);
    const __m256d tenth =
        _mm256_blendv_pd(_mm256_set1_pd(c.tenth[0]), _mm256_set1_pd(c.tenth[1]), upper);
    r.divisor[v] =
        _mm256_blendv_pd(_mm256_set1_pd(c.divisor[0]), _mm256_set1_pd(c.divisor[1]), upper);
    r.plain[v] = _mm256_castpd_si256(_mm256_blendv_pd(plainLower, plainUpper, upper));
    digits[v] = _mm256_floor_pd(_mm256_mul_pd(nine, tenth));
  }
  EACH r.q[v] = _mm256_div_pd(digits[v], r.divisor[v]);
  EACH r.residual[v] = _mm256_fnmadd_pd(r.q[v], r.divisor[v], digits[v]);
}

template <int n>
INLINE_VECTOR_CODE void plainQuotients(const __m256d* a, Quotients<n>& r) {
  if (const BinadeCase* c = sharedBinade<n>(a)) return binadeQuotients<n>(a, *c, r);
  const __m256d signBit = _mm256_set1_pd(-0.0);
  const int nearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
  __m256d magnitude[n], scale[n], nine[n], lowerNine[n];
  __m256i negative[n], s[n], used[n], dropped[n];
  EACH {
    r.sign[v] = _mm256_and_pd(a[v], signBit);
    magnitude[v] = _mm256_andnot_pd(signBit, a[v]);
    negative[v] = _mm256_srli_epi64(_mm256_castpd_si256(r.sign[v]), 63);
  }
  // The binary exponent e, then the decimal exponent of 2^e: floor(e *
  // log10 2) = (e * 1233) >> 12 over the exponents that matter, in the low
  // 32 bits of each lane; s = 8 - that.
  EACH {
    const __m256i e = _mm256_sub_epi32(_mm256_srli_epi64(_mm256_castpd_si256(magnitude[v]), 52),
                                       _mm256_set1_epi64x(1023));
    const __m256i lower = _mm256_srai_epi32(_mm256_mullo_epi32(e, _mm256_set1_epi32(1233)), 12);
    s[v] = _mm256_and_si256(_mm256_sub_epi32(_mm256_set1_epi32(8), lower),
                            _mm256_set1_epi64x(0xFFFFFFFF));
    r.plain[v] = _mm256_cmpgt_epi64(_mm256_set1_epi64x(13), s[v]);  // 0 <= s <= 12
  }
  // 10^s, as 10^(s mod 8) times 10^8 from s = 8 on: exact.
  EACH {
    const __m256d overEight = _mm256_castsi256_pd(_mm256_cmpgt_epi64(s[v], _mm256_set1_epi64x(7)));
    scale[v] = _mm256_mul_pd(smallPowerOfTen(s[v]),
                             _mm256_blendv_pd(_mm256_set1_pd(1.0), _mm256_set1_pd(1e8), overEight));
  }
  // Nine digits at the lower decimal exponent and at the upper one, whose
  // scale is 10^(s-1) (10^s * 0.1 rounds to it exactly); 10^9 or more at
  // the lower one moves the value to the upper one.
  EACH {
    lowerNine[v] = _mm256_round_pd(_mm256_mul_pd(magnitude[v], scale[v]), nearest);
    nine[v] = _mm256_round_pd(
        _mm256_mul_pd(magnitude[v], _mm256_mul_pd(scale[v], _mm256_set1_pd(0.1))), nearest);
  }
  EACH {
    const __m256d upper = _mm256_cmp_pd(lowerNine[v], _mm256_set1_pd(1e9), _CMP_GE_OQ);
    nine[v] = _mm256_blendv_pd(lowerNine[v], nine[v], upper);
    used[v] = _mm256_add_epi64(s[v], _mm256_castpd_si256(upper));  // s - 1 when upper
    // Plain: -4 <= 8 - used <= 8 - negative.
    r.plain[v] = _mm256_and_si256(
        r.plain[v], _mm256_cmpgt_epi64(used[v], _mm256_sub_epi64(negative[v], _mm256_set1_epi64x(1))));
    used[v] = _mm256_and_si256(used[v], _mm256_set1_epi64x(15));
  }
  // The cut drops j digits: j = 1 + negative + max(used - 8, 0), one fewer
  // when the value has all its digits before the point (used == negative).
  EACH {
    const __m256i belowOne = _mm256_max_epi32(_mm256_sub_epi32(used[v], _mm256_set1_epi64x(8)),
                                              _mm256_setzero_si256());
    __m256i j = _mm256_add_epi64(_mm256_add_epi64(_mm256_set1_epi64x(1), negative[v]), belowOne);
    j = _mm256_add_epi64(j, _mm256_cmpeq_epi64(used[v], negative[v]));
    dropped[v] = _mm256_and_si256(j, _mm256_set1_epi64x(7));
  }
  EACH {
    nine[v] = _mm256_floor_pd(_mm256_mul_pd(nine[v], lookupDouble(kTenthsUp, dropped[v])));
    // decimals = used - dropped, at most 7.
    r.divisor[v] = smallPowerOfTen(_mm256_sub_epi64(used[v], dropped[v]));
  }
  EACH r.q[v] = _mm256_div_pd(nine[v], r.divisor[v]);
  EACH r.residual[v] = _mm256_fnmadd_pd(r.q[v], r.divisor[v], nine[v]);
}

// Lanes of q next to a midpoint between two floats: its rounding to float
// could differ from that of a value rounded to 64 bits first.
INLINE_VECTOR_CODE __m256i nearFloatMidpoint(__m256d q) {
  const __m256i low = _mm256_sub_epi64(
      _mm256_and_si256(_mm256_castpd_si256(q), _mm256_set1_epi64x(0x1FFFFFFF)),
      _mm256_set1_epi64x(0x0FFFFFFF));
  return _mm256_and_si256(_mm256_cmpgt_epi64(low, _mm256_set1_epi64x(-1)),
                          _mm256_cmpgt_epi64(_mm256_set1_epi64x(3), low));
}

INLINE_VECTOR_CODE int laneBits(__m256i mask) {
  return _mm256_movemask_pd(_mm256_castsi256_pd(mask));
}

// The readings of each lane's field as double (fieldReadingDouble); the
// lanes left to the scalar code are set in scalarLanes[v]. The reading
// rounded to 64 bits and then to double differs from q only if the exact
// quotient lies within 2^-12 of an ulp of a midpoint between two doubles,
// and then |residual| is close to half an ulp times the divisor.
template <int n>
INLINE_VECTOR_CODE void fieldReadingDoubles(const __m256d* a, __m256d* readings, int* scalarLanes) {
  Quotients<n> r;
  plainQuotients<n>(a, r);
  EACH {
    const __m256d binade =
        _mm256_and_pd(r.q[v], _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000)));
    // Half an ulp, a little less: 2^-53 * (1 - 2^-9) of the binade.
    const __m256d limit =
        _mm256_mul_pd(_mm256_mul_pd(binade, r.divisor[v]), _mm256_set1_pd(0x1.ffp-54));
    const __m256d distance = _mm256_andnot_pd(_mm256_set1_pd(-0.0), r.residual[v]);
    const __m256i nearMidpoint = _mm256_castpd_si256(_mm256_cmp_pd(distance, limit, _CMP_GE_OQ));
    scalarLanes[v] = laneBits(_mm256_andnot_si256(nearMidpoint, r.plain[v])) ^ kAllLanes;
    readings[v] = _mm256_or_pd(r.q[v], r.sign[v]);
  }
}

// The same rounded to float (fieldReadingFloat), as doubles.
template <int n>
INLINE_VECTOR_CODE void fieldReadingFloats(const __m256d* a, __m256d* readings, int* scalarLanes) {
  Quotients<n> r;
  plainQuotients<n>(a, r);
  EACH {
    scalarLanes[v] = laneBits(_mm256_andnot_si256(nearFloatMidpoint(r.q[v]), r.plain[v])) ^ kAllLanes;
    readings[v] = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_or_pd(r.q[v], r.sign[v])));
  }
}

// r rounded to float, as double. The textual path rounds the exact result
// of an operation to 64 bits and then to float; rounding r, that result
// rounded to double, gives the same float unless r is inexact and next to a
// midpoint between two floats, or outside the range of normal floats (zero
// included). Those lanes are set in scalarLanes. (Exact sums often fall on
// a midpoint, so exactness matters.)
INLINE_VECTOR_CODE __m256d roundedToFloat(__m256d r, __m256d inexact, int& scalarLanes) {
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), r);
  const __m256d normal = _mm256_and_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p-126), _CMP_GE_OQ),
                                       _mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p127), _CMP_LT_OQ));
  const __m256i doubtful = _mm256_and_si256(nearFloatMidpoint(r), _mm256_castpd_si256(inexact));
  scalarLanes = laneBits(_mm256_andnot_si256(doubtful, _mm256_castpd_si256(normal))) ^ kAllLanes;
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(r));
}

// The lanes of a batch, four to a register, and the points that have failed.
struct Batch {
  __m256d accum[kVectors];
  unsigned failed = 0;  // bit k for point k

  void fail(int vector, int lanes) { failed |= static_cast<unsigned>(lanes) << (vector * kLanes); }
};

// A point stops at its first value that is not finite; its lane goes on
// with 0 so that no later step sees that value.
INLINE_VECTOR_CODE __m256d keepFinite(Batch& batch, int vector, __m256d value) {
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), value);
  const __m256d finite = _mm256_cmp_pd(magnitude, _mm256_set1_pd(INFINITY), _CMP_LT_OQ);
  const int notFinite = _mm256_movemask_pd(finite) ^ kAllLanes;
  if (notFinite) batch.fail(vector, notFinite);
  return _mm256_and_pd(value, finite);
}

// a op n rounded to double, with all ones in the lanes where that is not
// the exact result: the error of a sum comes from Knuth's two-sum, that of
// a product or a quotient from one fused multiply-add.
template <char op>
INLINE_VECTOR_CODE __m256d applyOperator(__m256d a, __m256d n, __m256d& inexact) {
  const __m256d zero = _mm256_setzero_pd();
  if constexpr (op == '+' || op == '-') {
    const __m256d b = op == '+' ? n : _mm256_xor_pd(n, _mm256_set1_pd(-0.0));
    const __m256d r = _mm256_add_pd(b, a);
    const __m256d bPart = _mm256_sub_pd(r, a);
    const __m256d aPart = _mm256_sub_pd(r, bPart);
    const __m256d error =
        _mm256_add_pd(_mm256_sub_pd(a, aPart), _mm256_sub_pd(b, bPart));
    inexact = _mm256_cmp_pd(error, zero, _CMP_NEQ_UQ);
    return r;
  } else if constexpr (op == '*') {
    const __m256d r = _mm256_mul_pd(n, a);
    inexact = _mm256_cmp_pd(_mm256_fmsub_pd(n, a, r), zero, _CMP_NEQ_UQ);
    return r;
  } else {
    const __m256d r = _mm256_div_pd(a, n);
    inexact = _mm256_cmp_pd(_mm256_fnmadd_pd(r, n, a), zero, _CMP_NEQ_UQ);
    return r;
  }
}

// a^2 as the textual path computes it, the float of pow(a, 2) in double:
// the square of a float is exact in double, and pow returns a result that
// is exactly representable exactly (its error is below one ulp), so this is
// a * a rounded once to float. The lanes whose exponent is not 2 are set in
// scalarLanes.
INLINE_VECTOR_CODE __m256d squared(__m256d a, __m256d exponent, int& scalarLanes) {
  const __m256d two = _mm256_cmp_pd(exponent, _mm256_set1_pd(2.0), _CMP_EQ_OQ);
  const __m256d square = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(a, a)));
  // A square beyond the float range is left to the scalar code, which
  // fails the point.
  const __m256d finite = _mm256_cmp_pd(square, _mm256_set1_pd(INFINITY), _CMP_LT_OQ);
  scalarLanes = _mm256_movemask_pd(_mm256_and_pd(two, finite)) ^ kAllLanes;
  return square;
}

// accum = accum op operand in every lane, operands[v] holding the operands
// of vector v. The lanes the checks flag, and '^' with another exponent
// than 2, take the scalar code.
template <char op>
VECTOR_CODE void operateOnLanes(Batch& batch, const __m256d* operands) {
  for (int v = 0; v < kVectors; ++v) {
    const __m256d a = batch.accum[v];
    int scalarLanes;
    __m256d result;
    if constexpr (op == '^') {
      result = squared(a, operands[v], scalarLanes);
    } else {
      __m256d inexact;
      const __m256d r = applyOperator<op>(a, operands[v], inexact);
      result = roundedToFloat(r, inexact, scalarLanes);
    }
    if (scalarLanes != 0) {
      int notFinite = 0;
      for (int k = 0; k < kLanes; ++k) {
        if (!(scalarLanes >> k & 1)) continue;
        float value = operate(op, static_cast<float>(a[k]), operands[v][k]);
        if (!std::isfinite(value)) {
          notFinite |= 1 << k;
          value = 0;
        }
        result[k] = value;
      }
      if (notFinite) batch.fail(v, notFinite);
    }
    batch.accum[v] = result;
  }
}

VECTOR_CODE void operateOnLanes(Batch& batch, char op, const __m256d* operands) {
  switch (op) {
    case '+': return operateOnLanes<'+'>(batch, operands);
    case '-': return operateOnLanes<'-'>(batch, operands);
    case '*': return operateOnLanes<'*'>(batch, operands);
    case '/': return operateOnLanes<'/'>(batch, operands);
    default: return operateOnLanes<'^'>(batch, operands);
  }
}

double naturalLog(double v) { return std::log(v); }
double tangent(double v) { return std::tan(v); }
double sine(double v) { return std::sin(v); }
double cosine(double v) { return std::cos(v); }

// A named function of a group, one lane at a time, as applyFunction does it
// (each lane holds a float, so the lane is the double the function takes).
template <double (*function)(double)>
VECTOR_CODE void mapLanes(Batch& batch) {
  for (int v = 0; v < kVectors; ++v) {
    for (int k = 0; k < kLanes; ++k) batch.accum[v][k] = static_cast<float>(function(batch.accum[v][k]));
  }
  for (int v = 0; v < kVectors; ++v) batch.accum[v] = keepFinite(batch, v, batch.accum[v]);
}

VECTOR_CODE void applyFunctionToLanes(Batch& batch, int function) {
  switch (function) {
    case kLn: return mapLanes<naturalLog>(batch);
    case kTan: return mapLanes<tangent>(batch);
    case kSen: return mapLanes<sine>(batch);
    case kCos: return mapLanes<cosine>(batch);
    default: break;
  }
  for (int v = 0; v < kVectors; ++v) {
    int failedLanes = 0;
    for (int k = 0; k < kLanes; ++k) {
      float value = static_cast<float>(batch.accum[v][k]);
      if (!applyFunction(function, value)) {
        failedLanes |= 1 << k;
        value = 0;
      }
      batch.accum[v][k] = value;
    }
    if (failedLanes) batch.fail(v, failedLanes);
  }
}

// The value fields of n registers (a batch) read back: as double, or for
// the final reading as float (in doubles). The vector part is done
// kSideBySide registers at a time, so that their long chains of dependent
// operations overlap; more would not fit in the 16 registers.
constexpr int kSideBySide = 4;

enum class Reading { kField, kFinal };

template <int n, Reading reading>
VECTOR_CODE void readingsOf(const __m256d* a, __m256d* readings) {
  constexpr int side = n < kSideBySide ? n : kSideBySide;
  static_assert(n % side == 0);
  int scalarLanes[n];
  for (int first = 0; first < n; first += side) {
    if constexpr (reading == Reading::kField) {
      fieldReadingDoubles<side>(a + first, readings + first, scalarLanes + first);
    } else {
      fieldReadingFloats<side>(a + first, readings + first, scalarLanes + first);
    }
  }
  for (int v = 0; v < n; ++v) {
    if (scalarLanes[v] == 0) continue;
    for (int k = 0; k < kLanes; ++k) {
      if (!(scalarLanes[v] >> k & 1)) continue;
      const float value = static_cast<float>(a[v][k]);
      readings[v][k] =
          reading == Reading::kField ? fieldReadingDouble(value) : fieldReadingFloat(value);
    }
  }
}

template <int n>
VECTOR_CODE void fieldReadingsOf(const __m256d* a, __m256d* readings) {
  readingsOf<n, Reading::kField>(a, readings);
}

template <int n>
VECTOR_CODE void finalReadingsOf(const __m256d* a, __m256d* readings) {
  readingsOf<n, Reading::kFinal>(a, readings);
}

// A double as the float a term's value becomes when it replaces the running
// value; a field "-0" gives +0 there (see replacingValue).
INLINE_VECTOR_CODE __m256d asReplacingFloat(__m256d value) {
  return _mm256_add_pd(_mm256_cvtps_pd(_mm256_cvtpd_ps(value)), _mm256_setzero_pd());
}

}  // namespace

bool vectorBatchAvailable() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

VECTOR_CODE void evaluateCompiledBatchVector(const CompiledFunction& f, const float* xs,
                                             float* values, unsigned char* failed) {
  __m256d fieldValues[kMaxGroups + 1][kVectors];
  Batch batch;
  const int top = f.groupCount - 1;
  for (int g = 0; g <= top; ++g) {
    const CompiledGroup& group = f.groups[g];
    for (__m256d& a : batch.accum) a = _mm256_setzero_pd();
    const CompiledTerm* term = f.terms + group.firstTerm;
    const CompiledTerm* end = term + group.termCount;
    for (; term != end; ++term) {
      if (term->op != 0) {
        if (term->kind == kTermGroup) {
          operateOnLanes(batch, term->op, fieldValues[term->group]);
        } else {
          __m256d operands[kVectors];
          for (__m256d& n : operands) n = _mm256_set1_pd(term->number);
          operateOnLanes(batch, term->op, operands);
        }
        continue;
      }
      for (int v = 0; v < kVectors; ++v) {
        __m256d value;
        if (term->kind == kTermX) {
          value = _mm256_cvtps_pd(_mm_loadu_ps(xs + v * kLanes));
        } else if (term->kind == kTermGroup) {
          value = asReplacingFloat(fieldValues[term->group][v]);
        } else {
          value = asReplacingFloat(_mm256_set1_pd(term->number));
        }
        batch.accum[v] = keepFinite(batch, v, value);
      }
    }
    if (group.function != kNoName) applyFunctionToLanes(batch, group.function);
    if (g < top) fieldReadingsOf<kVectors>(batch.accum, fieldValues[g]);
  }
  if (f.rereadTop) {
    __m256d readings[kVectors];
    fieldReadingsOf<kVectors>(batch.accum, readings);
    for (int v = 0; v < kVectors; ++v)
      batch.accum[v] = keepFinite(batch, v, asReplacingFloat(readings[v]));
  }
  __m256d results[kVectors];
  finalReadingsOf<kVectors>(batch.accum, results);
  for (int v = 0; v < kVectors; ++v) {
    const __m256d result = keepFinite(batch, v, results[v]);
    _mm_storeu_ps(values + v * kLanes, _mm256_cvtpd_ps(result));
  }
  for (int k = 0; k < kBatch; ++k) {
    failed[k] = batch.failed >> k & 1;
    if (failed[k]) values[k] = 0;
  }
}

VECTOR_CODE void fieldReadingsVector(const float* v, double* readings, float* finalReadings) {
  const __m256d a = _mm256_cvtps_pd(_mm_loadu_ps(v));
  __m256d fieldReadings;
  fieldReadingsOf<1>(&a, &fieldReadings);
  _mm256_storeu_pd(readings, fieldReadings);
  __m256d finals;
  finalReadingsOf<1>(&a, &finals);
  _mm_storeu_ps(finalReadings, _mm256_cvtpd_ps(finals));
}
