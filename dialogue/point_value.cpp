/*
 * Evaluates the function at one point, turning a nonzero evaluator status into a message, a key
 * wait and 0.
 */
#include "dialogue/point_value.h"

#include "evaluator/point_eval.h"

void reportFailedPoint(Console& console) {
  // \x8A is è in code pages 437 and 850.
  console.writeText("Si \x8A verificato un errore durante i calcoli.Controllare la funzione e {a,b}\n");
  console.waitKey();
}

float fx(Console& console, const char* funzione, int lung, float x) {
  float value;
  if (evaluateText(funzione, lung, x, value) != 0) {
    reportFailedPoint(console);
    return 0;
  }
  return value;
}
