#pragma once

#include "console/console.h"

// The value of the entered function at one abscissa, as the dialogue takes
// it: the evaluator says only whether a point failed, and the dialogue tells
// the user.

// f(x) for the expression text funzione of lung characters (a 50-character
// buffer, lung at most 50), by point evaluation (evaluateText). When the
// evaluation fails (a refused square root, a value that is not finite) the
// user is told, one key press is awaited and the result is 0. funzione and
// lung are never changed.
float fx(Console& console, const char* funzione, int lung, float x);

// What the user is told about a failed point: the message and one key press.
void reportFailedPoint(Console& console);
