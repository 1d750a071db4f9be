#pragma once

#include "console/console.h"

// f(x) for the expression text funzione of lung characters (a 50-character
// buffer, lung at most 50): reduction passes rewrite a private copy of the
// text until one value field is left, whose number is the result. When the
// evaluation fails (a refused square root, a value that is not finite) the
// user is told, one key press is awaited and the result is 0. funzione and
// lung are never changed.
float fx(Console& console, const char* funzione, int lung, float x);

// The same evaluation without telling anyone: 0 with value set to f(x), or
// 1 when the evaluation fails (value then 0).
int evaluateText(const char* funzione, int lung, float x, float& value);

// What the user is told about a failed point: the message and one key press.
void reportFailedPoint(Console& console);
