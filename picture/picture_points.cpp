#include "picture/picture_points.h"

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

void startThresholds(PicturePoints& p) {
  const long double a = p.a, span = static_cast<long double>(p.b) - p.a;
  p.threshold[0] = p.a;
  for (int c = 1; c < p.columns; ++c) {
    const float t = static_cast<float>(a + span * c / p.columns);
    p.threshold[c] = std::max(t, p.threshold[c - 1]);
  }
  p.threshold[p.columns] = p.b;
}

void startColumns(PicturePoints& p) {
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

// Where a folding stands, over columns base on kept at column - base: the
// collector's own (base 0, every column), or one block's.
struct Fold {
  PictureColumn* column;
  int base;
  const float* threshold;
  int columns;
  int currentColumn;
  float previousValue;
  bool hasPrevious;
  bool failedSinceOk;
  long long failedCount;
};

Fold foldOf(PicturePoints& p) {
  return {p.column, 0, p.threshold, p.columns, p.currentColumn, p.previousValue, p.hasPrevious, p.failedSinceOk,
          p.failedCount};
}

void keepFold(PicturePoints& p, const Fold& f) {
  p.currentColumn = f.currentColumn;
  p.previousValue = f.previousValue;
  p.hasPrevious = f.hasPrevious;
  p.failedSinceOk = f.failedSinceOk;
  p.failedCount = f.failedCount;
}

// The graph's part of one point that did not fail.
void addOkPoint(Fold& p, PictureColumn& col, float v) {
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
// whose both ends lie in the span. n >= 1; failed nullptr where none failed.
void addSpan(Fold& p, int c, const float* values, const unsigned char* failed, int n) {
  PictureColumn& col = p.column[c - p.base];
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

  if (failed && std::memchr(failed, 1, n)) {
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

void addToColumns(Fold& p, const float* xs, const float* values, const unsigned char* failed,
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
        addRectangleHeights(p.column[d - p.base], values[k], values[k], p.previousValue, p.previousValue);
    addSpan(p, c, values + k, failed ? failed + k : nullptr, end - k);
    p.currentColumn = c;
    p.previousValue = values[end - 1];
    p.hasPrevious = true;
    k = end;
  }
}

void addToColumns(PicturePoints& p, const float* xs, const float* values, const unsigned char* failed,
                  int count) {
  Fold f = foldOf(p);
  addToColumns(f, xs, values, failed, count);
  keepFold(p, f);
}

// The column of a point at x: the first c with x < threshold[c + 1], else
// the last, as the folding finds it walking from any column before.
int columnOf(const PicturePoints& p, float x) {
  return static_cast<int>(std::upper_bound(p.threshold + 1, p.threshold + p.columns, x) - (p.threshold + 1));
}

// Gives the collector the columns from start on folded by a block.
void mergeBlock(PicturePoints& p, const PictureBlockColumns& b) {
  // The rectangle from the point before to the block's first point reaches
  // every column between theirs.
  if (p.hasPrevious)
    for (int d = p.currentColumn; d <= b.first; ++d)
      addRectangleHeights(p.column[d], b.firstValue, b.firstValue, p.previousValue, p.previousValue);
  // A failed point before the block breaks the graph before the block's
  // first ok point.
  bool failedBefore = p.failedSinceOk;
  for (int c = b.first; c <= b.last; ++c) {
    const PictureColumn& from = b.column[c - b.first];
    PictureColumn& col = p.column[c];
    if (from.covered)
      addRectangleHeights(col, from.excessLow, from.excessHigh, from.defectLow, from.defectHigh);
    if (from.failed) col.failed = 1;
    if (!from.okCount) continue;
    if (col.okCount == 0) {
      col.low = from.low;
      col.high = from.high;
      col.first = from.first;
      col.breakBefore = from.breakBefore || failedBefore;
    } else {
      col.low = std::min(col.low, from.low);
      col.high = std::max(col.high, from.high);
    }
    col.last = from.last;
    col.okCount += from.okCount;
    failedBefore = false;
  }
  p.currentColumn = b.last;
  p.previousValue = b.lastValue;
  p.hasPrevious = true;
  // A block without an ok point has failed points only.
  p.failedSinceOk = b.failedAtEnd;
  p.failedCount += b.failedCount;
}

}  // namespace

void startPicturePoints(PicturePoints& p, float a, float b, int columns) {
  p.a = a;
  p.b = b;
  p.columns = std::clamp(columns, 1, kMaxPictureColumns);
  // Fixed from here on: foldPictureBlock reads them beside the run.
  startThresholds(p);
  p.count = 0;
  p.failedCount = 0;
  p.decimated = false;
  p.hasPrevious = false;
  p.failedSinceOk = false;
}

namespace {

// Too many points for every one: those kept so far go into the columns
// first, in their order.
void keepInColumns(PicturePoints& p) {
  const long long kept = p.count;
  startColumns(p);
  p.failedCount = 0;
  addToColumns(p, p.x, p.value, p.failed, static_cast<int>(kept));
}

}  // namespace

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
  if (!p.decimated) keepInColumns(p);
  addToColumns(p, xs, values, failed, count);
  p.count += count;
}

// Hot path, on the threads that evaluate: every point of a run with a
// picture passes through here once, spread over all of them, instead of
// through addPicturePoints on the thread that sums. Measured by
// bench/picture_bench.cpp: folding 10,000,000 points in blocks of 4096
// takes 5.6 ms of all threads together (BM_FoldBlocks; 7.1 with the search
// for failed points that a block without any is spared), and the merge left
// to the thread that sums, a few columns a block, 0.044 ms
// (BM_MergeFoldedBlocks) against 3 to 5 ms for addPicturePoints.
void foldPictureBlock(const PicturePoints& p, const float* xs, const float* values, const unsigned char* failed,
                      int count, PictureBlockColumns& b) {
  b.made = false;
  if (count <= 0) return;
  const int first = columnOf(p, xs[0]), last = columnOf(p, xs[count - 1]);
  if (last - first >= kBlockColumnsCapacity) return;
  for (int c = 0; c <= last - first; ++c) b.column[c] = PictureColumn{};
  Fold f{b.column, first, p.threshold, p.columns, first, 0, false, false, 0};
  addToColumns(f, xs, values, failed, count);
  b.first = first;
  b.last = f.currentColumn;
  b.failedCount = static_cast<int>(f.failedCount);
  b.failedAtEnd = f.failedSinceOk;
  b.firstValue = values[0];
  b.lastValue = values[count - 1];
  b.made = true;
}

void addPictureBlock(PicturePoints& p, const PictureBlockColumns& b, const float* xs, const float* values,
                     const unsigned char* failed, int count) {
  if (count <= 0) return;
  if (!b.made || (!p.decimated && p.count + count <= kEveryPointLimit)) {
    addPicturePoints(p, xs, values, failed, count);
    return;
  }
  if (!p.decimated) keepInColumns(p);
  mergeBlock(p, b);
  p.count += count;
}
