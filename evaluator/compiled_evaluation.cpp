#include "evaluator/compiled_evaluation.h"

#include "evaluator/arithmetic.h"
#include "evaluator/compiled_batch_vector.h"
#include "evaluator/field_value.h"
#include "evaluator/group_walk.h"
#include "evaluator/point_eval.h"

namespace {

// The lanes of the scalar walk: lanes points side by side, each with the
// arithmetic of the textual path. Hot for the batch where the processor has
// no vector form, and for the points at the end of a run that fill no
// batch; its benchmarks are bench/evaluation_bench's BM_CompiledBatchScalar
// and BM_Compiled. Each step is done for every lane before the next, so that
// the chains of dependent operations of the points overlap.
template <int lanes>
class ScalarLanes {
 public:
  ScalarLanes(const float* xs, float* values, unsigned char* failed)
      : xs_(xs), values_(values), failed_(failed) {
    for (bool& ok : ok_) ok = true;
  }

  void startGroup() {
    for (float& a : running_) a = 0;
  }

  void takeX() {
    for (int k = 0; k < lanes; ++k) running_[k] = xs_[k];
    keepFinite();
  }

  void replaceBy(const CompiledTerm& term) {
    for (int k = 0; k < lanes; ++k) running_[k] = replacingFloat(operand(term, k));
    keepFinite();
  }

  void operate(const CompiledTerm& term) {
    for (int k = 0; k < lanes; ++k) running_[k] = ::operate(term.op, running_[k], operand(term, k));
    keepFinite();
  }

  void applyFunction(int function) {
    for (int k = 0; k < lanes; ++k) {
      // A copy, so that no address of the lanes' values escapes into the
      // call and they can stay in registers.
      float value = running_[k];
      if (!::applyFunction(function, value)) {
        ok_[k] = false;
        value = 0;
      }
      running_[k] = value;
    }
  }

  void storeField(int group) {
    for (int k = 0; k < lanes; ++k) fieldValues_[group][k] = fieldReadingDouble(running_[k]);
  }

  void rereadField() {
    for (int k = 0; k < lanes; ++k) running_[k] = replacingFloat(fieldReadingDouble(running_[k]));
    keepFinite();
  }

  void finish() {
    for (int k = 0; k < lanes; ++k) {
      float result = fieldReadingFloat(running_[k]);
      if (!keepsFinite(result)) ok_[k] = false;
      failed_[k] = !ok_[k];
      values_[k] = ok_[k] ? result : 0.0f;
    }
  }

 private:
  // The value of a term that is not 'x': its number, or the reading of the
  // value field of its group.
  double operand(const CompiledTerm& term, int k) const {
    return term.kind == kTermGroup ? fieldValues_[term.group][k] : term.number;
  }

  void keepFinite() {
    for (int k = 0; k < lanes; ++k) {
      if (!keepsFinite(running_[k])) ok_[k] = false;
    }
  }

  const float* xs_;
  float* values_;
  unsigned char* failed_;
  // Each group's field reading.
  double fieldValues_[kMaxGroups + 1][lanes];
  float running_[lanes] = {};
  bool ok_[lanes];
};

// The scalar batch works on this many points at a time: more lanes no
// longer overlap, they only spill.
constexpr int kScalarLanes = 8;
static_assert(kBatch % kScalarLanes == 0);

}  // namespace

int evaluateCompiled(const CompiledFunction& f, float x, float& value) {
  if (f.textual) return evaluateText(f.funzione, f.lung, x, value);
  unsigned char failed;
  ScalarLanes<1> point(&x, &value, &failed);
  walkGroups(f, point);
  return failed;
}

void evaluateCompiledBatch(const CompiledFunction& f, const float* xs, float* values,
                           unsigned char* failed) {
  static const bool vector = vectorBatchAvailable();
  if (vector && !f.textual) return evaluateCompiledBatchVector(f, xs, values, failed);
  evaluateCompiledBatchScalar(f, xs, values, failed);
}

void evaluateCompiledBatchScalar(const CompiledFunction& f, const float* xs, float* values,
                                 unsigned char* failed) {
  if (f.textual) {
    for (int k = 0; k < kBatch; ++k) failed[k] = evaluateText(f.funzione, f.lung, xs[k], values[k]);
    return;
  }
  for (int k = 0; k < kBatch; k += kScalarLanes) {
    ScalarLanes<kScalarLanes> points(xs + k, values + k, failed + k);
    walkGroups(f, points);
  }
}
