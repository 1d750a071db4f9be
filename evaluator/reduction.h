#pragma once

// One reduction pass over the text being evaluated: the leftmost group at the
// deepest level is evaluated strictly from left to right, the function named
// before it is applied, and the name and the group are replaced by the value
// field of the result. Once no parenthesis is left, the whole text is
// reduced the same way.

// Evaluates studio[0..lSt-1] from left to right into accum, as a pass
// evaluates its group: an operator works on accum with the number text
// behind it, a number text replaces accum, 'x' gives x, and anything else
// (the filler of a value field) is stepped over; a blank ends the text.
// studio is a kWorkSize work buffer with blanks behind the text. Gives false
// as soon as a value that is not finite is stored into accum.
bool evaluateStudio(const char* studio, int lSt, float x, float& accum);

// Replaces funzione[op..cl] by the value field of accum and updates lung.
// funzione is a kWorkSize buffer; the caller makes sure the result fits.
void f5funz(char* funzione, float accum, int op, int cl, int& lung);

// One pass over funz (a kWorkSize buffer, lung characters long) with the
// variable at x. Gives 0 when the evaluation is complete, above 0 when
// another pass is needed; ok goes to 1 when the text first has no
// parenthesis left, asking for one more pass over the whole text.
//
// err becomes 1, and funz and lung are left as they were, when the square
// root gets a value not above 0, when a value that is not finite would be
// stored into the running value or comes out of a function, or when the
// reduced text would not fit its buffer (which no text from the editor
// reaches). lung is at most kLongestText. A pass never clears err.
int newton(int& err, char* funz, int& lung, float x, int& ok);
