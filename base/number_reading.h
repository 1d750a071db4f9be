#pragma once

// The two readings of a number text, independent of the user's locale.

// Decimal reading: skips leading white space, then takes an optional sign,
// digits with at most one point among them and an optional exponent ("e" or
// "E", optional sign, digits); stops at the first byte that cannot continue
// the number. A text in which no digit is read gives 0. The value is formed
// with the 64-bit significand of long double, rounded to nearest once.
// When end is not null it receives the position behind the number read (the
// start of text when no number was read).
long double readDecimal(const char* text, const char** end = nullptr);

// Integer value of a word that passed the number check: an optional sign and
// the digits up to the first non-digit, truncated toward zero. The program's
// ints are 16-bit: a value beyond that range comes back as 32768 or -32769,
// so it lies outside every range a caller accepts and never folds into a
// small value.
int wordIntValue(const char* word);
