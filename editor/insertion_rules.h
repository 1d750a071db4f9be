#pragma once

#include "console/console.h"

// Tests the element that writeElement has just written against the
// characters before it. last is the index of the element's last character,
// writeResult is writeElement's result for it (kRefused: nothing was
// written, nothing to test). Gives false when the element may stand there;
// true when it may not, after printing why and, for a refused parenthesis,
// lowering the count writeElement raised (open or close). Two of the
// refusals wait for a key themselves. The text is only read.
bool refusedByInsertionRules(Console& console, int last, const char* text, int writeResult,
                             int& open, int& close);
