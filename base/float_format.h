#pragma once

// The console's number format for floats: from the float's exact value,
// rounded half up to 6 decimals, fixed notation for decimal exponents -4..6,
// exponent notation otherwise, trailing zeros and a bare point removed.
// A value that is not finite prints "non rappresentabile".

constexpr int kFloatTextSize = 32;  // room for every text formatFloat writes

// Writes the text of value, NUL-terminated, into out (kFloatTextSize bytes);
// returns its length.
int formatFloat(float value, char* out);
