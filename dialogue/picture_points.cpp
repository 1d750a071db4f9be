#include "dialogue/picture_points.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <immintrin.h>
#endif

// Hot path: every point of the run passes through addPicturePoints, on the
// thread that sums. Past kEveryPointLimit the points are taken a column's
// span at a time: the span's end is found by binary search on the ascending
// abscissae, a span without failed points is scanned once by a min/max loop
// that the compiler vectorises, and only spans with failed points go point
// by point. Measured by bench/picture_bench.cpp (BM_CollectPoints): 6.4 ms
// for 10,000,000 points in blocks of 2^20, 0.64 ns a point, four fifths of it
// in the min/max loop and most of the rest in the search for failed points;
// both are bound by reading the values and flags.

namespace {

void widen(float& low, float& high, float v) {
  low = v < low ? v : low;
  high = v > high ? v : high;
}

// The least and greatest of values[0..count-1], count >= 0, folded into
// low and high. On x86-64 four lanes of four floats at a time keep the
// packed min and max instructions busy (written with the instructions
// themselves: the compiler's own vectorising of the plain loop came out four
// times slower); their order of comparison differs from the plain loop's
// only for a 0 against a -0, which draw alike.
void widenBy(float& low, float& high, const float* values, int count) {
  int k = 0;
#ifdef __SSE2__
  constexpr int kLanes = 4, kWidth = 4 * kLanes;
  if (count >= kWidth) {
    __m128 lo[kLanes], hi[kLanes];
    for (int j = 0; j < kLanes; ++j) lo[j] = hi[j] = _mm_loadu_ps(values + 4 * j);
    for (k = kWidth; k + kWidth <= count; k += kWidth) {
      for (int j = 0; j < kLanes; ++j) {
        const __m128 v = _mm_loadu_ps(values + k + 4 * j);
        lo[j] = _mm_min_ps(v, lo[j]);
        hi[j] = _mm_max_ps(v, hi[j]);
      }
    }
    float lanes[4];
    for (int j = 0; j < kLanes; ++j) {
      _mm_storeu_ps(lanes, lo[j]);
      for (float v : lanes) widen(low, high, v);
      _mm_storeu_ps(lanes, hi[j]);
      for (float v : lanes) widen(low, high, v);
    }
  }
#endif
  for (; k < count; ++k) widen(low, high, values[k]);
}

void startColumns(PicturePoints& p) {
  const long double a = p.a, span = static_cast<long double>(p.b) - p.a;
  p.threshold[0] = p.a;
  for (int c = 1; c < p.columns; ++c) {
    const float t = static_cast<float>(a + span * c / p.columns);
    p.threshold[c] = std::max(t, p.threshold[c - 1]);
  }
  p.threshold[p.columns] = p.b;
  for (int c = 0; c < p.columns; ++c) {
    PictureColumn& col = p.column[c];
    col = PictureColumn{};
  }
  p.currentColumn = 0;
  p.hasPrevious = false;
  p.failedSinceOk = false;
  p.decimated = true;
}

void addRectangleHeights(PictureColumn& col, float excessLow, float excessHigh, float defectLow,
                         float defectHigh) {
  if (!col.covered) {
    col.covered = 1;
    col.excessLow = excessLow;
    col.excessHigh = excessHigh;
    col.defectLow = defectLow;
    col.defectHigh = defectHigh;
    return;
  }
  col.excessLow = std::min(col.excessLow, excessLow);
  col.excessHigh = std::max(col.excessHigh, excessHigh);
  col.defectLow = std::min(col.defectLow, defectLow);
  col.defectHigh = std::max(col.defectHigh, defectHigh);
}

// The graph's part of one point that did not fail.
void addOkPoint(PicturePoints& p, PictureColumn& col, float v) {
  if (col.okCount == 0) {
    col.low = col.high = col.first = v;
    col.breakBefore = p.failedSinceOk;
  } else {
    widen(col.low, col.high, v);
  }
  col.last = v;
  ++col.okCount;
  p.failedSinceOk = false;
}

// The points of one span, all in column c: the graph and the rectangles
// whose both ends lie in the span. n >= 1.
void addSpan(PicturePoints& p, int c, const float* values, const unsigned char* failed, int n) {
  PictureColumn& col = p.column[c];
  // Left heights are values[0..n-2], right heights values[1..n-1]: the
  // inner values are both, and one pass over them serves both sums and the
  // graph.
  float leftLow = values[0], leftHigh = values[0];
  float rightLow = values[n - 1], rightHigh = values[n - 1];
  if (n > 2) {
    float innerLow = values[1], innerHigh = values[1];
    widenBy(innerLow, innerHigh, values + 2, n - 3);
    widen(leftLow, leftHigh, innerLow);
    widen(leftLow, leftHigh, innerHigh);
    widen(rightLow, rightHigh, innerLow);
    widen(rightLow, rightHigh, innerHigh);
  }
  if (n > 1) addRectangleHeights(col, rightLow, rightHigh, leftLow, leftHigh);

  if (std::memchr(failed, 1, n)) {
    for (int k = 0; k < n; ++k) {
      if (failed[k]) {
        col.failed = 1;
        p.failedSinceOk = true;
        ++p.failedCount;
      } else {
        addOkPoint(p, col, values[k]);
      }
    }
    return;
  }
  // No point failed: the graph takes every value, which the two ranges
  // above already span.
  const float low = std::min(leftLow, rightLow), high = std::max(leftHigh, rightHigh);
  if (col.okCount == 0) {
    col.low = low;
    col.high = high;
    col.first = values[0];
    col.breakBefore = p.failedSinceOk;
  } else {
    col.low = std::min(col.low, low);
    col.high = std::max(col.high, high);
  }
  col.last = values[n - 1];
  col.okCount += n;
  p.failedSinceOk = false;
}

void addToColumns(PicturePoints& p, const float* xs, const float* values, const unsigned char* failed,
                  int count) {
  int k = 0;
  while (k < count) {
    int c = p.currentColumn;
    while (c + 1 < p.columns && xs[k] >= p.threshold[c + 1]) ++c;
    const int end = c + 1 < p.columns
                        ? static_cast<int>(std::lower_bound(xs + k, xs + count, p.threshold[c + 1]) - xs)
                        : count;
    // The rectangle from the point before to the span's first point reaches
    // every column between theirs.
    if (p.hasPrevious)
      for (int d = p.currentColumn; d <= c; ++d)
        addRectangleHeights(p.column[d], values[k], values[k], p.previousValue, p.previousValue);
    addSpan(p, c, values + k, failed + k, end - k);
    p.currentColumn = c;
    p.previousValue = values[end - 1];
    p.hasPrevious = true;
    k = end;
  }
}

}  // namespace

void startPicturePoints(PicturePoints& p, float a, float b, int columns) {
  p.a = a;
  p.b = b;
  p.columns = std::clamp(columns, 1, kMaxPictureColumns);
  p.count = 0;
  p.failedCount = 0;
  p.decimated = false;
  p.hasPrevious = false;
  p.failedSinceOk = false;
}

void addPicturePoints(PicturePoints& p, const float* xs, const float* values, const unsigned char* failed,
                      int count) {
  if (count <= 0) return;
  if (!p.decimated && p.count + count <= kEveryPointLimit) {
    std::memcpy(p.x + p.count, xs, count * sizeof(float));
    std::memcpy(p.value + p.count, values, count * sizeof(float));
    std::memcpy(p.failed + p.count, failed, count);
    for (int k = 0; k < count; ++k) p.failedCount += failed[k];
    p.count += count;
    return;
  }
  if (!p.decimated) {
    // Too many for every point: the ones kept so far go into the columns
    // first, in their order.
    const long long kept = p.count;
    startColumns(p);
    p.failedCount = 0;
    addToColumns(p, p.x, p.value, p.failed, static_cast<int>(kept));
  }
  addToColumns(p, xs, values, failed, count);
  p.count += count;
}
