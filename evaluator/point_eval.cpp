#include "evaluator/point_eval.h"

#include <cmath>

#include "base/number_reading.h"
#include "evaluator/number_text.h"
#include "evaluator/reduction.h"
#include "evaluator/text.h"

int evaluateText(const char* funzione, int lung, float x, float& value) {
  char work[kWorkSize];
  bool closingPassAsked = false;
  bool failed = false;
  int length = lung;  // the passes rewrite this copy, never the caller's

  value = 0;
  copyText(funzione, work, length);
  bool anotherPass;
  do {
    anotherPass = reductionPass(failed, work, length, x, closingPassAsked) != 0;
  } while (anotherPass && !failed);
  if (failed) return 1;

  // Behind the final value field may stand what longer texts left.
  for (int i = kFieldWidth; i < kWorkSize; ++i) work[i] = ' ';
  const float reading = static_cast<float>(readDecimal(work));
  // A positive field near the top of the float range ("3.403e+38") reads
  // back beyond it; that is a failed point like any other infinite value.
  if (!std::isfinite(reading)) return 1;
  value = reading;
  return 0;
}
