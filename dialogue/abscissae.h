#pragma once

// The abscissae of an integration run: x0 = a and x(k+1) = x(k) + passo
// rounded to float, for as long as x(k) is not above b.

// The number of abscissae of the walk, or -1 when the walk never ends
// because some abscissa not above b is not followed by a larger one: a step
// that adding rounds away (0, or less than half the float spacing somewhere
// in [a, b]) would repeat that abscissa for ever.
long long countAbscissae(float a, float b, float passo);

// Whether the walk surely ends without walking it: a step of more than half
// the float spacing at the largest magnitude in [a, b] never rounds away.
bool walkSurelyAdvances(float a, float b, float passo);

// About how many abscissae the walk has, (b - a) / passo + 1, at least 1:
// for sizing and for progress, where walkSurelyAdvances says no count is
// needed.
long long estimateAbscissae(float a, float b, float passo);

// Writes the next abscissae of the walk, from ind on, into out (at most
// capacity of them) and leaves ind on the one after the last written.
// Returns how many were written: 0 once ind is above b.
int fillAbscissae(float& ind, float b, float passo, float* out, int capacity);

// The same walk without writing the abscissae: ind goes on by at most
// capacity of them. Returns how many it passed: 0 once ind is above b.
int skipAbscissae(float& ind, float b, float passo, int capacity);
