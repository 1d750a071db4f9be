/*
 * Places the samples of f on an interval and finds the range their middle values span.
 */
#include "picture/picture_curve.h"

#include <algorithm>
#include <cmath>

void placeCurveAbscissae(float a, float b, int columns, float* x) {
  const long double span = static_cast<long double>(b) - a;
  for (int c = 0; c < columns; ++c) x[c] = static_cast<float>(a + span * (c + 0.5L) / columns);
}

bool curveBodyRange(const PictureCurve& curve, double& low, double& high) {
  float values[kMaxCurveSamples];
  int n = 0;
  for (int k = 0; k < curve.count; ++k)
    if (!curve.failed[k] && std::isfinite(curve.value[k])) values[n++] = curve.value[k];
  if (n == 0) return false;
  // A twentieth of the samples at each end is left out.
  const int lowest = n / 20, highest = n - 1 - n / 20;
  // Of 1000 values, indices 50 and 949; under 20, the extremes. low is read before the next call,
  // which reorders values.
  std::nth_element(values, values + lowest, values + n);
  low = values[lowest];
  std::nth_element(values, values + highest, values + n);
  high = values[highest];
  return true;
}
