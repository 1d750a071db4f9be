#pragma once

// One reduction pass over the text being evaluated: the leftmost group at the
// deepest level is evaluated strictly from left to right, the function named
// before it is applied, and the name and the group are replaced by the value
// field of the result. Once no parenthesis is left, the whole text is
// reduced the same way.

// Evaluates work[0..length-1] from left to right into running, as a pass
// evaluates its group: an operator works on running with the number text
// behind it, a number text replaces running, 'x' gives x, and anything else
// (the filler of a value field) is stepped over; a blank ends the text.
// work is a kWorkSize work buffer with blanks behind the text. Gives false
// as soon as a value that is not finite is stored into running.
bool evaluateLeftToRight(const char* work, int length, float x, float& running);

// Replaces text[open..close] by the value field of value and updates length.
// text is a kWorkSize buffer; the caller makes sure the result fits.
void spliceValueField(char* text, float value, int open, int close, int& length);

// One pass over text (a kWorkSize buffer, length characters long) with the
// variable at x. Gives 0 when the evaluation is complete, above 0 when
// another pass is needed; closingPassAsked becomes true when the text first
// has no parenthesis left, asking for one more pass over the whole text.
//
// failed becomes true, and text and length are left as they were, when the
// square root gets a value not above 0, when a value that is not finite
// would be stored into the running value or comes out of a function, or when
// the reduced text would not fit its buffer (which no text from the editor
// reaches). length is at most kLongestText. A pass never clears failed, and
// rewrites no text while it is set.
int reductionPass(bool& failed, char* text, int& length, float x, bool& closingPassAsked);
