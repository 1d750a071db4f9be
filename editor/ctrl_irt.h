#pragma once

#include "console/console.h"

// Tests the element that toGive has just written against the characters
// before it. indice is the index of the element's last character, fine is
// toGive's result for it (1: nothing was written, nothing to test). Gives 0
// when the element may stand there; 1 when it may not, after printing why
// and, for a refused parenthesis, lowering the count toGive raised (open or
// close). Two of the refusals wait for a key themselves. The text is only
// read.
int ctrlIRT(Console& console, int indice, const char* funz, int fine, int& open, int& close);
