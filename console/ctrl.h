#pragma once

// The typed-number check: 0 when the word (NUL-terminated, in a buffer of 50)
// is a plain decimal number, digits with at most one point and an optional
// leading sign; 1 when it is not. Prints nothing, changes nothing.
int ctrl(const char* min);
