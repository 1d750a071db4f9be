#pragma once

#include <cstdint>

// Editor-accepted functions for tests and fuzzers that need a real input for
// the evaluator. Both builders run the elements through the very steps of the
// entry loop on a console that prints nothing and answers every key wait, so
// what they give is exactly what a user could have entered. text is a
// 50-character buffer; it is blanked first, and length receives the length
// of the function written into it.

// Enters codes[0..count-1] one after another as typed element codes; codes
// outside 1..24 are skipped, as the entry loop refuses them. Stops at the
// first Termina that finishes the entry; when the codes run out first,
// Termina is tried once more. Gives 0 with a finished function, 1 when the
// text is still unfinished (text and length then hold that text).
int buildFunction(const int* codes, int count, char* text, int& length);

// Enters random element codes drawn from seed, up to a length also drawn
// from seed, then closes the text (an operand x after a trailing operator or
// '(', a ')' for every open parenthesis) and enters Termina. An x drawn or
// closing right after an operator goes in as "(x)", since the editor takes no
// 'x' there. Gives 0 with a finished function; the same seed always gives the
// same function.
int randomFunction(std::uint64_t seed, char* text, int& length);
