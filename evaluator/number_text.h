#pragma once

// Numbers crossing between the text being reduced and their values:
// readNumberAt reads a number text, writeValueField writes a value as a
// nine-character value field.

// Width of a value field: every reduced group gives way to this many characters.
constexpr int kFieldWidth = 9;

// Fills a value field behind a formatted text shorter than kFieldWidth. No
// expression text holds it, so it can never be taken for part of a number:
// a number text ends at it and the evaluation steps over it.
constexpr char kFiller = '#';

// Size of every buffer that holds a text while it is reduced (the working
// copy of point evaluation, the pass's copy, the work buffer, the scratch of
// readNumberAt). A reduction replaces each group by kFieldWidth characters, so the
// text grows by 6 for each shortest group "(x)"; a 50-character text holds at
// most 16 of them and can grow to 50 + 16 * 6 = 146 characters. The work
// buffer needs two blanks behind the longest text (an operator at its end
// reads the first as its operand and the evaluation stops at the second).
constexpr int kWorkSize = 160;
// The longest text a reduction may produce in a kWorkSize buffer.
constexpr int kLongestText = kWorkSize - 2;

// Reads the number text that starts at work[start]: that character,
// whatever it is, then every directly following digit or point, then an
// exponent "e", sign and two digits when they follow (the form of an
// exponent value field). behind receives the position behind the number
// text. The value is the text's decimal reading (0 when it starts with no
// number). work is a kWorkSize work buffer whose text is followed by blanks.
double readNumberAt(const char* work, int start, int& behind);

// Writes the value field of value, a float widened to double, into field[0]
// to field[8]: its "%.9g" text cut after nine characters, the filler behind
// a shorter text. A value whose "%.9g" text has an exponent or more than nine
// characters before the point is written as an exponent field instead
// ("%.3e" when positive, "%.2e" when negative), which reads back within its
// last digit where the cut plain text would not. value must be finite.
void writeValueField(char* field, double value);
