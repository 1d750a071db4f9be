#pragma once

#include "dialogue/rectangle_sums.h"
#include "evaluator/compiled_function.h"

// A second opinion beside an integration run, to show how far the run's
// float arithmetic carries its results. The same function at the same step,
// evaluated by the same compiled form, but
// - the abscissae are taken exactly: x(k) = a + k * passo formed at extended
//   precision and rounded to float once, for k = 0 .. n (n the number of
//   parts, its whole part when it has a fraction), so there are n + 1 of
//   them and no rounding piles up along the walk;
// - the values are summed with Neumaier's compensated summation at extended
//   precision instead of a running float sum;
// - the products and the mean are formed as the report forms them, with the
//   same step passo.
// Beside it, how many abscissae the run's own walk takes, against n + 1.

// No more points than a run's own walk can ever take (one per float).
constexpr long long kMostComparisonAbscissae = 1LL << 32;

struct SecondOpinion {
  // The run's own walk: its abscissae, or -1 when it never passes b.
  long long faithfulAbscissae = 0;
  // n + 1, the abscissae this opinion takes.
  long long exactAbscissae = 0;
  // Whether the sums below were formed: not for more than
  // kMostComparisonAbscissae abscissae.
  bool computed = false;
  long double som = 0;  // the compensated sum of all the values
  float prim = 0;       // f(a)
  float ulti = 0;       // f at the last abscissa, a + n * passo
  RectangleSums sums{};
  // Points where f fails; each counts 0, as in the run.
  long long failedPoints = 0;
};

// Forms the second opinion for f on [a, b] with n parts (n > 0, unrounded)
// and the run's step passo. Prints nothing.
void formSecondOpinion(const CompiledFunction& f, float a, float b, long double parts, float passo,
                       SecondOpinion& out);
