/*
 * Prepares a PicturePoints for a new run: clamps the column count, places the thresholds from it
 * and clears the counts.
 */
#include "picture/picture_points.h"

#include <algorithm>

void placeThresholds(float a, float b, int columns, float* threshold) {
  const long double start = a, span = static_cast<long double>(b) - a;
  threshold[0] = a;
  for (int c = 1; c < columns; ++c) {
    const float t = static_cast<float>(start + span * c / columns);
    threshold[c] = std::max(t, threshold[c - 1]);
  }
  threshold[columns] = b;
}

void startPicturePoints(PicturePoints& p, float a, float b, int columns) {
  p.a = a;
  p.b = b;
  p.columns = std::clamp(columns, 1, kMaxPictureColumns);
  placeThresholds(a, b, p.columns, p.threshold);
  // The point and column arrays keep their former contents; only the counts and the flag are
  // reset.
  p.count = 0;
  p.failedCount = 0;
  p.decimated = false;
  p.curve.count = 0;
}
