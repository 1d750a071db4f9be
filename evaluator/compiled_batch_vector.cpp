#include "evaluator/compiled_batch_vector.h"

#include <cmath>
#include <cstdint>

#include "evaluator/arithmetic.h"
#include "evaluator/field_value.h"
#include "evaluator/field_value_vector.h"
#include "evaluator/group_scan.h"
#include "evaluator/group_walk.h"
#include "evaluator/vector_functions.h"
#include "evaluator/vector_lanes.h"

namespace {

constexpr int kVectors = kBatch / kLanes;
static_assert(kBatch % kLanes == 0);
static_assert(kBatch <= 64);  // the failed points of a batch are the bits of a 64-bit word

// r rounded to float, as double. The textual path rounds the exact result
// of an operation to 64 bits and then to float; rounding r, that result
// rounded to double, gives the same float unless r is inexact and next to a
// midpoint between two floats, or outside the range of normal floats (zero
// included). Only the lanes set in certain are sure. (Exact sums often
// fall on a midpoint, so exactness matters.)
INLINE_VECTOR_CODE __m256d roundedToFloat(__m256d r, __m256d exact, __m256d& certain) {
  const __m256i sure = _mm256_or_si256(awayFromFloatMidpoint<1, 1>(r), _mm256_castpd_si256(exact));
  certain = _mm256_castsi256_pd(_mm256_and_si256(inNormalFloatRange(r), sure));
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(r));
}

// a op n rounded to double, with all ones in exact in the lanes where that
// is the exact result. A sum r = a + b is exact when r - a gives b and
// r - b gives a: where |a| >= |b| the subtraction r - a is itself exact
// (the lemma behind Dekker's fast two-sum), so an inexact r shows in it,
// and in r - b where |b| >= |a|. A product or a quotient is exact when one
// fused multiply-add finds no error.
template <char op>
INLINE_VECTOR_CODE __m256d applyOperator(__m256d a, __m256d n, __m256d& exact) {
  if constexpr (op == '+' || op == '-') {
    const __m256d b = op == '+' ? n : _mm256_xor_pd(n, _mm256_set1_pd(-0.0));
    const __m256d r = _mm256_add_pd(b, a);
    exact = _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(r, a), b, _CMP_EQ_OQ),
                          _mm256_cmp_pd(_mm256_sub_pd(r, b), a, _CMP_EQ_OQ));
    return r;
  } else if constexpr (op == '*') {
    const __m256d r = _mm256_mul_pd(n, a);
    exact = _mm256_cmp_pd(_mm256_fmsub_pd(n, a, r), _mm256_setzero_pd(), _CMP_EQ_OQ);
    return r;
  } else {
    const __m256d r = _mm256_div_pd(a, n);
    exact = _mm256_cmp_pd(_mm256_fnmadd_pd(r, n, a), _mm256_setzero_pd(), _CMP_EQ_OQ);
    return r;
  }
}

// a^2 as the textual path computes it, the float of pow(a, 2) in double:
// the square of a float is exact in double, and pow returns a result that
// is exactly representable exactly (its error is below one ulp), so this is
// a * a rounded once to float. The lanes whose exponent is not 2 are clear
// in certain.
INLINE_VECTOR_CODE __m256d squared(__m256d a, __m256d exponent, __m256d& certain) {
  const __m256d two = _mm256_cmp_pd(exponent, _mm256_set1_pd(2.0), _CMP_EQ_OQ);
  const __m256d square = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(a, a)));
  // A square beyond the float range is left to the scalar code, which
  // fails the point.
  const __m256d finite = _mm256_cmp_pd(square, _mm256_set1_pd(INFINITY), _CMP_LT_OQ);
  certain = _mm256_and_pd(two, finite);
  return square;
}

// keepsFinite for four lanes: the value with 0 in the lanes that are not
// finite, which are clear in finite.
INLINE_VECTOR_CODE __m256d finiteOrZero(__m256d value, __m256d& finite) {
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), value);
  finite = _mm256_cmp_pd(magnitude, _mm256_set1_pd(INFINITY), _CMP_LT_OQ);
  return _mm256_and_pd(value, finite);
}

// Whether every lane of every one of the n masks is set: the checks of a
// step are tested once for the batch, since lanes rarely fail them, and a
// mask's lanes are looked at one register at a time only when they do.
template <int n>
INLINE_VECTOR_CODE bool allLanesSet(const __m256d* masks) {
  __m256d all = masks[0];
  for (int v = 1; v < n; ++v) all = _mm256_and_pd(all, masks[v]);
  const __m256d ones = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  return _mm256_testc_pd(all, ones);
}

// replacingFloat for four lanes: the double rounded to float, and a field
// "-0" gives +0 (adding +0 to -0 gives +0).
INLINE_VECTOR_CODE __m256d asReplacingFloat(__m256d value) {
  return _mm256_add_pd(_mm256_cvtps_pd(_mm256_cvtpd_ps(value)), _mm256_setzero_pd());
}

// The lanes of the vector walk (group_walk.h): kBatch points, four to a
// register, each step done for all registers in turn. Every value is a
// float held in a double; each step is done in double precision with a
// check that shows when its rounding to float, or the field's rounding to
// double, could differ from the long double arithmetic of the textual path,
// and only the lanes the check flags are redone with the scalar arithmetic.
// Hot: every point of a run on a processor with AVX2 and FMA; its benchmarks
// are bench/evaluation_bench (BM_CompiledBatch) and tools/bench_ratios.sh.
class VectorLanes {
 public:
  VectorLanes(const CompiledFunction& f, const float* xs, float* values, unsigned char* failed)
      : f_(f), xs_(xs), values_(values), failed_(failed) {}

  VECTOR_CODE void startGroup() {
    for (__m256d& a : running_) a = _mm256_setzero_pd();
  }

  VECTOR_CODE void takeX() {
    __m256d values[kVectors];
    for (int v = 0; v < kVectors; ++v) values[v] = _mm256_cvtps_pd(_mm_loadu_ps(xs_ + v * kLanes));
    keepFinite(values);
  }

  VECTOR_CODE void replaceBy(const CompiledTerm& term) {
    __m256d values[kVectors];
    if (term.kind == kTermGroup && f_.groups[term.group].fieldReplaces) {
      // storeField kept the float already, finite (see there).
      const __m256d* field = fieldValues_[term.group];
      for (int v = 0; v < kVectors; ++v) running_[v] = _mm256_add_pd(field[v], _mm256_setzero_pd());
      return;
    }
    if (term.kind == kTermGroup) {
      for (int v = 0; v < kVectors; ++v) values[v] = asReplacingFloat(fieldValues_[term.group][v]);
    } else {
      const __m256d number = asReplacingFloat(_mm256_set1_pd(term.number));
      for (__m256d& value : values) value = number;
    }
    keepFinite(values);
  }

  VECTOR_CODE void operate(const CompiledTerm& term) {
    if (term.kind == kTermGroup) return operateOnLanes(term.op, fieldValues_[term.group]);
    const __m256d number = _mm256_set1_pd(term.number);
    operateOnLanes<true>(term.op, &number);
  }

  // The named functions four lanes at a time (vector_functions.h); the
  // lanes whose float could differ from applyFunction's, and those it
  // refuses or gives no finite value for, are done by applyFunction itself.
  VECTOR_CODE void applyFunction(int function) {
    __m256d results[kVectors];
    int scalarLanes[kVectors];
    functionOfLanes(function, running_, kVectors, results, scalarLanes);
    for (int v = 0; v < kVectors; ++v) {
      if (scalarLanes[v] != 0) {
        int failedLanes = 0;
        for (int k = 0; k < kLanes; ++k) {
          if (!(scalarLanes[v] >> k & 1)) continue;
          float value = static_cast<float>(running_[v][k]);
          if (!::applyFunction(function, value)) {
            failedLanes |= 1 << k;
            value = 0;
          }
          results[v][k] = value;
        }
        fail(v, failedLanes);
      }
      running_[v] = results[v];
    }
  }

  // A field that replaces the running value is kept as the float its
  // reading gives there, read without a division. Only a lane read by the
  // scalar code can have a float reading beyond the float range (a field
  // with an exponent reads as up to 3.403e38): such a lane fails here and
  // goes on with 0, where the text fails it at the group that reads the
  // field. That field is read there alone, and a failed point gives 0 and
  // its failure whatever its lane does in between, so the outcome is the
  // same; the usual step needs no test.
  VECTOR_CODE void storeField(int group) {
    __m256d* field = fieldValues_[group];
    if (f_.groups[group].fieldReplaces) {
      vector_field::replacingReadingsOf<kVectors>(running_, field, failAndZero(field));
    } else {
      vector_field::fieldReadingsOf<kVectors>(running_, field);
    }
  }

  // The field replaces the running value, as in replaceBy.
  VECTOR_CODE void rereadField() {
    __m256d readings[kVectors];
    vector_field::replacingReadingsOf<kVectors>(running_, readings, failAndZero(readings));
    for (int v = 0; v < kVectors; ++v)
      running_[v] = _mm256_add_pd(readings[v], _mm256_setzero_pd());
  }

  // The final reading, failed where it is not finite (see storeField).
  VECTOR_CODE void finish() {
    __m256d results[kVectors];
    vector_field::finalReadingsOf<kVectors>(running_, results, failAndZero(results));
    for (int v = 0; v < kVectors; ++v) _mm_storeu_ps(values_ + v * kLanes, _mm256_cvtpd_ps(results[v]));
    // Points rarely fail: a batch without a failed point clears its flags
    // in one store. The loop works on copies, since a store through the
    // flags (unsigned char) could alias every member and would make each
    // turn reload them, in a loop that every batch of a run goes through.
    unsigned char* failed = failed_;
    float* values = values_;
    const std::uint64_t failedPoints = failedPoints_;
    if (failedPoints == 0) {
      for (int k = 0; k < kBatch; ++k) failed[k] = 0;
      return;
    }
    for (int k = 0; k < kBatch; ++k) {
      failed[k] = failedPoints >> k & 1;
      if (failed[k]) values[k] = 0;
    }
  }

 private:
  // Points rarely fail: the test keeps the usual step from writing the
  // failed points at all, which would chain every register's step to the
  // one before through that store.
  void fail(int vector, int lanes) {
    if (lanes != 0) failedPoints_ |= static_cast<std::uint64_t>(lanes) << (vector * kLanes);
  }

  // What the field readings call for a lane whose float reading is not
  // finite: it fails, and its reading in readings becomes 0.
  struct FailAndZero {
    VectorLanes& lanes;
    __m256d* readings;
    void operator()(int vector, int lane) const {
      lanes.fail(vector, 1 << lane);
      readings[vector][lane] = 0;
    }
  };
  FailAndZero failAndZero(__m256d* readings) { return {*this, readings}; }

  // running_ = values, with the lanes that are not finite failed.
  INLINE_VECTOR_CODE void keepFinite(const __m256d* values) {
    __m256d finite[kVectors];
    for (int v = 0; v < kVectors; ++v) running_[v] = finiteOrZero(values[v], finite[v]);
    if (allLanesSet<kVectors>(finite)) return;
    for (int v = 0; v < kVectors; ++v) fail(v, lanesNotSet(finite[v]));
  }

  // running_ = running_ op operand in every lane, operands[v] holding the
  // operands of register v (operands[0] those of every register where
  // oneOperand).
  // The lanes the checks flag, and '^' with another exponent than 2, take
  // the scalar code.
  template <char op, bool oneOperand = false>
  VECTOR_CODE void operateOnLanes(const __m256d* operands) {
    __m256d results[kVectors];
    __m256d certain[kVectors];
    for (int v = 0; v < kVectors; ++v) {
      const __m256d n = operands[oneOperand ? 0 : v];
      if constexpr (op == '^') {
        results[v] = squared(running_[v], n, certain[v]);
      } else {
        __m256d exact;
        const __m256d r = applyOperator<op>(running_[v], n, exact);
        results[v] = roundedToFloat(r, exact, certain[v]);
      }
    }
    if (!allLanesSet<kVectors>(certain)) {
      for (int v = 0; v < kVectors; ++v) {
        const int scalarLanes = lanesNotSet(certain[v]);
        if (scalarLanes == 0) continue;
        int notFinite = 0;
        for (int k = 0; k < kLanes; ++k) {
          if (!(scalarLanes >> k & 1)) continue;
          float value =
              ::operate(op, static_cast<float>(running_[v][k]), operands[oneOperand ? 0 : v][k]);
          if (!keepsFinite(value)) notFinite |= 1 << k;
          results[v][k] = value;
        }
        fail(v, notFinite);
      }
    }
    for (int v = 0; v < kVectors; ++v) running_[v] = results[v];
  }

  template <bool oneOperand = false>
  VECTOR_CODE void operateOnLanes(char op, const __m256d* operands) {
    switch (op) {
      case '+': return operateOnLanes<'+', oneOperand>(operands);
      case '-': return operateOnLanes<'-', oneOperand>(operands);
      case '*': return operateOnLanes<'*', oneOperand>(operands);
      case '/': return operateOnLanes<'/', oneOperand>(operands);
      default: return operateOnLanes<'^', oneOperand>(operands);
    }
  }

  const CompiledFunction& f_;
  const float* xs_;
  float* values_;
  unsigned char* failed_;
  __m256d fieldValues_[kMaxGroups + 1][kVectors];
  __m256d running_[kVectors];
  std::uint64_t failedPoints_ = 0;  // bit k for point k
};

}  // namespace

bool vectorBatchAvailable() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

VECTOR_CODE void evaluateCompiledBatchVector(const CompiledFunction& f, const float* xs,
                                             float* values, unsigned char* failed) {
  VectorLanes batch(f, xs, values, failed);
  walkGroups(f, batch);
}
