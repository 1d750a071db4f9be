#pragma once

// The expression text: the function as the first lung characters of a
// 50-character buffer, with no terminator. Positions from lung on are not
// part of the function.

constexpr int kTextSize = 50;

// The five operators the text may hold between two operands.
constexpr bool isOperator(char c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '^';
}

// Fills the first size positions of text with blanks (50 unless the buffer is
// one of the evaluator's larger working buffers).
void blankText(char* text, int size = kTextSize);

// Copies source[0..length-1] into the same positions of copy; nothing when
// length is 0 or less. Positions of copy from length on are left as they were.
void copyText(const char* source, char* copy, int length);
