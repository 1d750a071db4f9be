#pragma once

#include "console/console.h"

// Prints the palette screen of the function entry: heading, the two
// parenthesis counts, the help text, the 24 elements and the "f(x)= " prompt.
// The screen is not cleared here and the text typed so far is not printed.
void showPalette(Console& console, int open, int close);
