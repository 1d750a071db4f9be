#pragma once

// The abscissae of an integration run: [a, b] cut into n equal parts, and
// x_k the float nearest to the exact value a + k (b - a) / n, ties to even,
// for k = 0 .. n, where a and b are the stored floats. x_0 is a and x_n is b
// bit for bit (a -0 bound stays -0); an abscissa between them whose exact
// value is 0 is +0, and a negative exact value that rounds to zero is -0.
// Every abscissa is found on its own, so any thread may compute any of them.

constexpr long long kMostParts = 1000000000;

// What the abscissae of one run share, computed once.
struct Grid {
  float a = 0, b = 0;
  long long n = 1;
  // Private to abscissae.cpp: what its fast estimate and its rounding test
  // need, fixed for the run. The estimate of x_k is start + k * spacing in
  // double, within spacingBound + relativeBound * |estimate| of the exact
  // value (both 0 where the estimate is exact).
  double start = 0, spacing = 0, spacingBound = 0, relativeBound = 0;
  // a = aUnits * 2^unitExponent and b = bUnits * 2^unitExponent, when
  // unitsFit (when they fit in 62 bits); else the exact test takes GMP.
  long long aUnits = 0, bUnits = 0;
  int unitExponent = 0;
  bool unitsFit = false;
  bool vectorEstimate = false;  // the processor has the AVX2 estimate
};

// The grid of n parts (1 to kMostParts) of [a, b], a and b finite, a <= b.
// b == a gives n + 1 abscissae all equal to a.
Grid makeGrid(float a, float b, long long n);

// x_k, 0 <= k <= n.
float abscissa(const Grid& grid, long long k);

// out[j] = abscissa(grid, first + j) for 0 <= j < count, first + count - 1
// <= n: the run's hot path, a block of points at a time.
void fillAbscissae(const Grid& grid, long long first, int count, float* out);
