#pragma once

#include "console/console.h"

// Element codes of the palette: 1 to 9 the digits 1 to 9, 10 the digit 0,
// then x, the operators, the function names, the parentheses, and Termina.
constexpr int kFirstElement = 1;
constexpr int kLastElement = 24;
constexpr int kTermina = 24;

// Results of writeElement.
constexpr int kWritten = 0;
constexpr int kRefused = 1;
constexpr int kFinished = 2;

// Writes the characters of element code (1..24) at text[position] and raises
// the parenthesis count it adds to. On kWritten position is left on the last
// character written, so that the insertion rules find the element's last
// character at text[position].
// Refuses, writing nothing and leaving position and the counts alone:
// - '*', '/' and '^' as first character (message, no key wait);
// - an element that would not fit in the 50-character buffer (message and
//   one key wait);
// - Termina when the text is empty, ends in an operator (+ - * / ^) or a
//   function name, or has unbalanced parentheses (message and one key wait).
// Termina on a text that passes those checks gives kFinished. A code outside
// 1..24 is refused silently.
int writeElement(Console& console, char* text, int& position, int code, int& open, int& close);
