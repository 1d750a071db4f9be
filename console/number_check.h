#pragma once

// The typed-number check: whether the word (NUL-terminated, in a buffer of
// kInputSize) is a plain decimal number: digits with at most one point and an
// optional leading sign. Unsigned, a point must be followed by a digit ("5."
// is no number); signed, the number may end with its point ("+5." is one).
// No exponent, no comma, no blank, no leading point.
bool isPlainNumber(const char* word);
