#pragma once

#include <cmath>

#include "evaluator/arithmetic.h"
#include "evaluator/compiled_function.h"
#include "evaluator/field_value.h"
#include "evaluator/group_walk.h"
#include "evaluator/number_text.h"
#include "evaluator/reduction.h"
#include "evaluator/text.h"

// The value of a run of touching groups (compiled_function.h) for one point,
// shared by the scalar lanes and by the lanes the vector batch hands over.

// The running value after a run of touching groups, as the text reads it.
// The reduction leaves there the operator before the run (if any), 'x' or
// the head group's field, and the touching groups' fields side by side,
// where a number text runs on from one field into the next and a negative
// field's '-' is an operator. This writes that stretch of text as the
// reduction writes it (trasNS) and evaluates it as the pass does
// (evaluateStudio), from the running value before it; nothing before the
// operator or after the run can be read into it. value(g) is group g's
// value. False at a value that is not finite, as for the pass.
template <class GroupValue>
inline bool evaluateRun(const CompiledFunction& f, const CompiledRun& run, char op, float x,
                        GroupValue value, float& accum) {
  char studio[kWorkSize];
  azzVet(studio, kWorkSize);
  int length = 0;
  if (op != 0) studio[length++] = op;
  if (run.head < 0) {
    studio[length++] = 'x';
  } else {
    trasNS(studio + length, static_cast<double>(value(run.head)));
    length += kFieldWidth;
  }
  for (int m = 0; m < run.count; ++m) {
    trasNS(studio + length, static_cast<double>(value(f.runGroups[run.first + m])));
    length += kFieldWidth;
  }
  return evaluateStudio(studio, length, x, accum);
}

// A number text that reaches the end of a field that fills its nine
// characters runs on into a following field that starts with a digit. Where
// no field is followed by one that starts with a digit (a non-negative
// value), no number text can run on, and every field is read on its own:
// this gives the run's value from the fields' readings, without text, and
// is false where it cannot (then evaluateRun decides). finite is false at
// a value that is not finite.
template <class GroupValue>
inline bool evaluateRunByFields(const CompiledFunction& f, const CompiledRun& run, char op,
                                float x, GroupValue value, float& accum, bool& finite) {
  float fields[kMaxGroups + 1];
  int count = 0;
  if (run.head >= 0) fields[count++] = value(run.head);
  for (int m = 0; m < run.count; ++m) fields[count++] = value(f.runGroups[run.first + m]);
  for (int i = 1; i < count; ++i) {
    if (!std::signbit(fields[i])) return false;
  }
  finite = true;
  int i = 0;
  if (run.head < 0 && op == 0) {
    accum = x;
    finite = keepsFinite(accum);
  } else if (run.head < 0) {
    // The number text "x" behind the operator takes a field that starts
    // with a digit along, and reads 0.
    accum = operate(op, accum, 0.0);
    finite = keepsFinite(accum);
    if (count > 0 && !std::signbit(fields[0])) i = 1;
  } else if (op != 0) {
    accum = operate(op, accum, fieldReadingDouble(fields[0]));
    finite = keepsFinite(accum);
    i = 1;
  }
  for (; finite && i < count; ++i) {
    // A negative field is the operator '-' and the number behind it; any
    // other replaces the running value.
    const float v = fields[i];
    accum = std::signbit(v) ? operate('-', accum, -fieldReadingDouble(v))
                            : static_cast<float>(fieldReadingDouble(v));
    finite = keepsFinite(accum);
  }
  return true;
}

// The running value after the run for one point, from the running value
// before it: from the fields' readings where they give it, else through the
// text. False at a value that is not finite (accum is then to be dropped).
template <class GroupValue>
inline bool runOfOnePoint(const CompiledFunction& f, const CompiledRun& run, char op, float x,
                          GroupValue value, float& accum) {
  bool finite;
  if (!evaluateRunByFields(f, run, op, x, value, accum, finite))
    finite = evaluateRun(f, run, op, x, value, accum);
  return finite;
}
