#pragma once

#include <cmath>

#include "evaluator/compiled_function.h"
#include "evaluator/group_scan.h"

// The one walk of a compiled function's groups, for one point and for many
// at once. The walk decides the order (the groups innermost first, each from
// left to right, then the closing pass and the final reading); the lanes
// carry out each step for all their points, by the rules below.
//
// Lanes has these steps, each for every point it holds:
//   startGroup()           the running value becomes 0
//   takeX()                the term 'x' replaces it with the point's x
//   replaceBy(term)        a number or a group's field replaces it
//                          (replacingFloat)
//   operate(term)          running value op= the term's value (operate)
//   applyFunction(code)    the group's named function (applyFunction)
//   storeField(group)      the group's value field, read back as double
//                          (fieldReadingDouble), kept for the groups around
//   rereadField()          the closing pass of a text without groups
//   finish()               the final reading (fieldReadingFloat)
// and every step that gives a value that is not finite fails that point
// (keepsFinite): its lane goes on with 0, so no later step sees the value.
//
// Hot: every point of a run goes through it; its benchmarks are
// bench/evaluation_bench's BM_Compiled, BM_CompiledBatch and
// BM_CompiledBatchScalar. It is always inlined into its caller, so that the
// steps of the lanes are inlined into the walk: the vector lanes' steps use
// instructions that only their caller is built for, and a walk built
// without them could only call each step, which slows short texts most.

// A number or field that replaces the running value. A negative field is
// read there as the operator '-' working on the running value 0 and its
// digits, so a field "-0" gives +0.
inline float replacingFloat(double value) {
  const float v = static_cast<float>(value);
  return v == 0 ? 0.0f : v;
}

// A point stops at its first value that is not finite: false, and value 0
// for its lane to go on with.
inline bool keepsFinite(float& value) {
  if (std::isfinite(value)) return true;
  value = 0;
  return false;
}

template <class Lanes>
[[gnu::always_inline]] inline void walkGroups(const CompiledFunction& f, Lanes& lanes) {
  const int top = f.groupCount - 1;
  for (int g = 0; g <= top; ++g) {
    const CompiledGroup& group = f.groups[g];
    const CompiledTerm* term = f.terms + group.firstTerm;
    const CompiledTerm* end = term + group.termCount;
    // A first term that replaces the running value needs no 0 before it.
    if (term == end || term->op != 0) lanes.startGroup();
    for (; term != end; ++term) {
      if (term->op != 0) {
        lanes.operate(*term);
      } else if (term->kind == kTermX) {
        lanes.takeX();
      } else {
        lanes.replaceBy(*term);
      }
    }
    if (group.function != kNoName) lanes.applyFunction(group.function);
    if (g < top) lanes.storeField(g);
  }
  // The closing pass of a text without groups reads the field of the first
  // pass and writes it again.
  if (f.rereadTop) lanes.rereadField();
  lanes.finish();
}
