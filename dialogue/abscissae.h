#pragma once

// The abscissae of an integration run: x0 = a and x(k+1) = x(k) + passo
// rounded to float, for as long as x(k) is not above b.

// The number of abscissae of the walk, or -1 when the walk never ends
// because some abscissa not above b is not followed by a larger one: a step
// that adding rounds away (0, or less than half the float spacing somewhere
// in [a, b]) would repeat that abscissa for ever. Where the walk splits
// exactly the count takes a few steps for each power of two the walk
// crosses, else one for each abscissa.
long long countAbscissae(float a, float b, float passo);

// Writes the next abscissae of the walk, from ind on, into out (at most
// capacity of them) and leaves ind on the one after the last written.
// Returns how many were written: 0 once ind is above b.
int fillAbscissae(float& ind, float b, float passo, float* out, int capacity);

// Whether the walk by passo splits exactly: from any abscissa, the one any
// number of steps later is found without the additions in between, with
// the very value they give (floats of the platform's kind, a finite step
// above 0). Between two powers of two every addition of passo moves the
// abscissa by the same number of float spacings (after the first, where the
// exact sum lies halfway between two floats), so a stretch of the walk is
// an arithmetic progression of the floats' bits.
bool walkSplitsExactly(float passo);

// The abscissa steps additions of passo after x, as the additions one
// after the other give it, whether or not it is above b: by stretches where
// the walk splits exactly, else by the additions themselves.
float abscissaAfter(float x, float passo, long long steps);

// out[0] = start and out[k] the abscissa k steps after it, for k < count:
// the abscissae of a block of the walk whose first abscissa and length are
// known, written by stretches where the walk splits exactly.
void fillAbscissaeFrom(float start, float passo, float* out, int count);
