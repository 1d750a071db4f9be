#pragma once

#include <gmp.h>

// Exact rationals rounded once to float, for the paths that run once per run
// or for rare points: the results of a run and the abscissae that the fast
// estimate cannot settle.

// numerator / denominator * 2^exponent (denominator > 0) rounded to the
// nearest float, ties to even: subnormal results are rounded at their own
// spacing, a value beyond the float range gives an infinity of its sign, an
// exact 0 gives +0 and a negative value that rounds to 0 gives -0.
float nearestFloat(const mpz_t numerator, const mpz_t denominator, long exponent);

// out = x * 2^149, the finite float x as an integer count of the smallest
// subnormal.
void setToFloatUnits(mpz_t out, float x);
