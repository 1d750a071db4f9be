#pragma once

// The expression text: the function as the first lung characters of a
// 50-character buffer, with no terminator. Positions from lung on are not
// part of the function.

constexpr int kTextSize = 50;

// The five operators the text may hold between two operands.
constexpr bool isOperator(char c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '^';
}

// Fills the first size positions of vett with blanks (50 unless the buffer is
// one of the evaluator's larger working buffers).
void azzVet(char* vett, int size = kTextSize);

// Copies funzione[0..lung-1] into the same positions of copy; nothing when
// lung is 0 or less. Positions of copy from lung on are left as they were.
void copyVet(const char* funzione, char* copy, int lung);
