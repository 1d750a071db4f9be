#include "evaluator/point_eval.h"

#include <cmath>

#include "base/number_reading.h"
#include "evaluator/number_text.h"
#include "evaluator/reduction.h"
#include "evaluator/text.h"

int evaluateText(const char* funzione, int lung, float x, float& value) {
  char funz2[kWorkSize];
  float ris = 0;
  int ok = 0;
  int err = 0;
  int length = lung;  // the passes rewrite this copy, never the caller's

  value = 0;
  copyVet(funzione, funz2, length);
  int par;
  do {
    par = newton(err, funz2, length, x, ok);
    if (err == 1) par = 0;
  } while (par != 0);
  if (err == 1) return 1;

  // Behind the final value field may stand what longer texts left.
  for (int i = kFieldWidth; i < kWorkSize; ++i) funz2[i] = ' ';
  ris = static_cast<float>(readDecimal(funz2));
  // A positive field near the top of the float range ("3.403e+38") reads
  // back beyond it; that is a failed point like any other infinite value.
  if (!std::isfinite(ris)) return 1;
  value = ris;
  return 0;
}
