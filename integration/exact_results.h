#pragma once

#include "integration/exact_sum.h"

// The numbers a run prints, each the exact value of its formula rounded once
// to float (to nearest, ties to even; subnormal results rounded as such; a
// value beyond the float range gives an infinity of its sign). With S_E the
// exact sum of f(x_1) .. f(x_n) and S_D that of f(x_0) .. f(x_(n-1)), and a,
// b the stored floats:
//   step     (b - a) / n
//   eccesso  S_E (b - a) / n
//   difetto  S_D (b - a) / n
//   medio    M = (S_E + S_D) (b - a) / (2n)
//   error    100 (T - M) / T against the stored theoretical value T, with M
//            that exact mean (not the rounded one); not defined for T = 0.

struct RunResults {
  float step = 0;
  float eccesso = 0, difetto = 0, medio = 0;
  bool errorDefined = false;  // a theoretical value was given and it is not 0
  float error = 0;
};

// all is the exact sum of f(x_0) .. f(x_n) (a failed point counts 0), first
// f(x_0) and last f(x_n), as the sum took them; n >= 1. theoretical is
// nullptr when no theoretical value was given.
RunResults formRunResults(const ExactSum& all, float first, float last, float a, float b,
                          long long n, const float* theoretical);

// (b - a) / n rounded once to float, for n >= 1.
float exactStep(float a, float b, long long n);
