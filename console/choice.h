#pragma once

#include "console/console.h"

// The answer to a numbered question (the main menu, the element codes, yes or
// no): reads one word and gives its number when it is one of first..last
// (first at least 1). Otherwise it prints why and gives kNoChoice: "Valore
// non valido" for a word that is not a number, with no wait, since the
// question's screen is redrawn at once; "Valore non supportato" and one key
// wait for a number outside the range.
constexpr int kNoChoice = 0;

int readChoice(Console& console, int first, int last);
