#pragma once

// f(x) for the expression text funzione of lung characters (a 50-character
// buffer, lung at most 50): reduction passes rewrite a private copy of the
// text until one value field is left, whose number is the result. Prints
// nothing: 0 with value set to f(x), or 1 when the evaluation fails (a
// refused square root, a value that is not finite; value then 0), which the
// caller reports. funzione and lung are never changed.
int evaluateText(const char* funzione, int lung, float x, float& value);
