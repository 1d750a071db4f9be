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
constexpr int kAllLanes = (1 << kLanes) - 1;

// 10^i for i = 0..15, all exact in double. Indexes are masked to 0..15 so
// that a lane outside the plain range still reads inside the table.
alignas(32) const double kTens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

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

// A lane's reading of its field as |digits| / 10^decimals rounded once to
// double, with what the checks need.
struct Quotient {
  __m256d q;         // the magnitude of the reading, rounded to double
  __m256d residual;  // digits - q * 10^decimals, exact
  __m256d divisor;   // 10^decimals
  __m256d sign;      // the sign bit of the negative lanes
  __m256i plain;     // all ones in the lanes whose field is plain
};

// The field of each lane's float a, as field_value.h describes it: the
// nine significant digits of "%.9g" (|a| * 10^s is exact in double for
// s <= 12, and its rounding to an integer is "%.9g"'s), the digits the cut
// keeps, and the reading. A binade that straddles the lowest plain exponent
// (s = 13), values outside the plain range, zero, infinities and NaN are
// not plain here and go to the scalar code.
VECTOR_CODE inline Quotient plainQuotient(__m256d a) {
  const __m256d signBit = _mm256_set1_pd(-0.0);
  const __m256i lowWord = _mm256_set1_epi64x(0xFFFFFFFF);
  const __m256i fifteen = _mm256_set1_epi64x(15);
  Quotient r;
  r.sign = _mm256_and_pd(a, signBit);
  const __m256d magnitude = _mm256_andnot_pd(signBit, a);
  const __m256i negative = _mm256_srli_epi64(_mm256_castpd_si256(r.sign), 63);

  // The binary exponent e, then the decimal exponent of 2^e: floor(e *
  // log10 2) = (e * 1233) >> 12 over the exponents that matter, in the low
  // 32 bits of each lane; s = 8 - that.
  const __m256i e =
      _mm256_sub_epi32(_mm256_srli_epi64(_mm256_castpd_si256(magnitude), 52), _mm256_set1_epi64x(1023));
  const __m256i lowerExponent = _mm256_srai_epi32(_mm256_mullo_epi32(e, _mm256_set1_epi32(1233)), 12);
  const __m256i s = _mm256_and_si256(_mm256_sub_epi32(_mm256_set1_epi32(8), lowerExponent), lowWord);
  __m256i plain = _mm256_cmpgt_epi64(_mm256_set1_epi64x(13), s);  // 0 <= s <= 12

  // Nine digits at the lower decimal exponent; 10^9 or more moves the
  // value to the upper one.
  const __m256d lowerNine = _mm256_round_pd(
      _mm256_mul_pd(magnitude, _mm256_i64gather_pd(kTens, _mm256_and_si256(s, fifteen), 8)),
      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  const __m256i upper =
      _mm256_castpd_si256(_mm256_cmp_pd(lowerNine, _mm256_set1_pd(1e9), _CMP_GE_OQ));
  const __m256i used = _mm256_add_epi64(s, upper);  // s - 1 in the upper lanes
  // Plain: -4 <= 8 - used <= 8 - negative.
  plain = _mm256_and_si256(plain, _mm256_cmpgt_epi64(used, _mm256_sub_epi64(negative, _mm256_set1_epi64x(1))));
  const __m256i usedIndex = _mm256_and_si256(used, fifteen);
  const __m256d nine = _mm256_round_pd(
      _mm256_mul_pd(magnitude, _mm256_i64gather_pd(kTens, usedIndex, 8)),
      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);

  // The cut drops j digits: j = 1 + negative + max(used - 8, 0), one fewer
  // when the value has all its digits before the point (used == negative).
  const __m256i belowOne = _mm256_max_epi32(_mm256_sub_epi32(usedIndex, _mm256_set1_epi64x(8)),
                                            _mm256_setzero_si256());
  __m256i dropped = _mm256_add_epi64(_mm256_add_epi64(_mm256_set1_epi64x(1), negative), belowOne);
  dropped = _mm256_add_epi64(dropped, _mm256_cmpeq_epi64(usedIndex, negative));
  const __m256i droppedIndex = _mm256_and_si256(dropped, _mm256_set1_epi64x(7));
  const __m256d digits = _mm256_floor_pd(
      _mm256_mul_pd(nine, _mm256_i64gather_pd(kTenthsUp, droppedIndex, 8)));

  // decimals = used - dropped.
  const __m256i decimals = _mm256_and_si256(_mm256_sub_epi64(usedIndex, droppedIndex), fifteen);
  r.divisor = _mm256_i64gather_pd(kTens, decimals, 8);
  r.q = _mm256_div_pd(digits, r.divisor);
  r.residual = _mm256_fnmadd_pd(r.q, r.divisor, digits);
  r.plain = plain;
  return r;
}

// Lanes of q next to a midpoint between two floats: its rounding to float
// could differ from that of a value rounded to 64 bits first.
VECTOR_CODE inline __m256i nearFloatMidpoint(__m256d q) {
  const __m256i low = _mm256_sub_epi64(
      _mm256_and_si256(_mm256_castpd_si256(q), _mm256_set1_epi64x(0x1FFFFFFF)),
      _mm256_set1_epi64x(0x0FFFFFFF));
  return _mm256_and_si256(_mm256_cmpgt_epi64(low, _mm256_set1_epi64x(-1)),
                          _mm256_cmpgt_epi64(_mm256_set1_epi64x(3), low));
}

VECTOR_CODE inline int laneBits(__m256i mask) {
  return _mm256_movemask_pd(_mm256_castsi256_pd(mask));
}

// The reading of each lane's field as double (fieldReadingDouble); the
// lanes left to the scalar code are set in scalarLanes. The reading rounded
// to 64 bits and then to double differs from q only if the exact quotient
// lies within 2^-12 of an ulp of a midpoint between two doubles, and then
// |residual| is close to half an ulp times the divisor.
VECTOR_CODE inline __m256d fieldReadingDoubles(__m256d a, int& scalarLanes) {
  const Quotient r = plainQuotient(a);
  const __m256d binade =
      _mm256_and_pd(r.q, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000)));
  // Half an ulp, a little less: 2^-53 * (1 - 2^-9) of the binade.
  const __m256d limit =
      _mm256_mul_pd(_mm256_mul_pd(binade, r.divisor), _mm256_set1_pd(0x1.ffp-54));
  const __m256d distance = _mm256_andnot_pd(_mm256_set1_pd(-0.0), r.residual);
  const __m256i nearMidpoint = _mm256_castpd_si256(_mm256_cmp_pd(distance, limit, _CMP_GE_OQ));
  scalarLanes = laneBits(_mm256_andnot_si256(nearMidpoint, r.plain)) ^ kAllLanes;
  return _mm256_or_pd(r.q, r.sign);
}

// The same rounded to float (fieldReadingFloat), as doubles.
VECTOR_CODE inline __m256d fieldReadingFloats(__m256d a, int& scalarLanes) {
  const Quotient r = plainQuotient(a);
  scalarLanes = laneBits(_mm256_andnot_si256(nearFloatMidpoint(r.q), r.plain)) ^ kAllLanes;
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_or_pd(r.q, r.sign)));
}

// r rounded to float, as double. The textual path rounds the exact result
// of an operation to 64 bits and then to float; rounding it to double first
// gives the same float unless r is next to a midpoint between two floats or
// outside the range of normal floats (zero included), and those lanes are
// set in scalarLanes.
VECTOR_CODE inline __m256d roundedToFloat(__m256d r, int& scalarLanes) {
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), r);
  const __m256d normal = _mm256_and_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p-126), _CMP_GE_OQ),
                                       _mm256_cmp_pd(magnitude, _mm256_set1_pd(0x1p127), _CMP_LT_OQ));
  scalarLanes = laneBits(_mm256_andnot_si256(nearFloatMidpoint(r), _mm256_castpd_si256(normal))) ^
                kAllLanes;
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
VECTOR_CODE inline __m256d keepFinite(Batch& batch, int vector, __m256d value) {
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), value);
  const __m256d finite = _mm256_cmp_pd(magnitude, _mm256_set1_pd(INFINITY), _CMP_LT_OQ);
  const int notFinite = _mm256_movemask_pd(finite) ^ kAllLanes;
  if (notFinite) batch.fail(vector, notFinite);
  return _mm256_and_pd(value, finite);
}

VECTOR_CODE inline __m256d applyOperator(char op, __m256d a, __m256d n) {
  switch (op) {
    case '+': return _mm256_add_pd(n, a);
    case '-': return _mm256_sub_pd(a, n);
    case '*': return _mm256_mul_pd(n, a);
    default: return _mm256_div_pd(a, n);  // '/'
  }
}

// accum = accum op operand in every lane, operands[v] holding the operands
// of vector v. '^' and the lanes the check flags take the scalar code.
VECTOR_CODE void operateOnLanes(Batch& batch, char op, const __m256d* operands) {
  for (int v = 0; v < kVectors; ++v) {
    const __m256d a = batch.accum[v];
    int scalarLanes = kAllLanes;
    __m256d result = a;
    if (op != '^') result = roundedToFloat(applyOperator(op, a, operands[v]), scalarLanes);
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

// The named function of a group, one lane at a time.
VECTOR_CODE void applyFunctionToLanes(Batch& batch, int function) {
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

// The value field read back as double, for the lanes of one register.
VECTOR_CODE __m256d fieldReadingsOf(__m256d a) {
  int scalarLanes;
  __m256d readings = fieldReadingDoubles(a, scalarLanes);
  if (scalarLanes != 0) {
    for (int k = 0; k < kLanes; ++k) {
      if (scalarLanes >> k & 1) readings[k] = fieldReadingDouble(static_cast<float>(a[k]));
    }
  }
  return readings;
}

// The final reading of the last field, as float values in doubles.
VECTOR_CODE __m256d finalReadingsOf(__m256d a) {
  int scalarLanes;
  __m256d readings = fieldReadingFloats(a, scalarLanes);
  if (scalarLanes != 0) {
    for (int k = 0; k < kLanes; ++k) {
      if (scalarLanes >> k & 1) readings[k] = fieldReadingFloat(static_cast<float>(a[k]));
    }
  }
  return readings;
}

// A double as the float a term's value becomes when it replaces the running
// value; a field "-0" gives +0 there (see replacingValue).
VECTOR_CODE inline __m256d asReplacingFloat(__m256d value) {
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
    if (g < top) {
      for (int v = 0; v < kVectors; ++v) fieldValues[g][v] = fieldReadingsOf(batch.accum[v]);
    }
  }
  for (int v = 0; v < kVectors; ++v) {
    __m256d last = batch.accum[v];
    if (f.rereadTop) last = keepFinite(batch, v, asReplacingFloat(fieldReadingsOf(last)));
    const __m256d result = keepFinite(batch, v, finalReadingsOf(last));
    _mm_storeu_ps(values + v * kLanes, _mm256_cvtpd_ps(result));
  }
  for (int k = 0; k < kBatch; ++k) {
    failed[k] = batch.failed >> k & 1;
    if (failed[k]) values[k] = 0;
  }
}

VECTOR_CODE void fieldReadingsVector(const float* v, double* readings, float* finalReadings) {
  const __m256d a = _mm256_cvtps_pd(_mm_loadu_ps(v));
  _mm256_storeu_pd(readings, fieldReadingsOf(a));
  _mm_storeu_ps(finalReadings, _mm256_cvtpd_ps(finalReadingsOf(a)));
}
