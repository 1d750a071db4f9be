#pragma once

#include "picture/picture_curve.h"

// The points of an integration run as its picture draws them, in a size
// that does not grow with the number of parts (point_collector.h makes them
// from the run's blocks).
//
// Up to kEveryPointLimit points every point is kept, and the picture draws
// every rectangle. Beyond that the points are folded into pixel columns:
// [a, b] is cut into `columns` equal columns, and each column keeps what the
// picture draws there at one pixel's width:
// - the graph: the least and greatest value of its points that did not fail,
//   the first and the last of them, whether a point failed in it, and whether
//   a failed point stands between its first value and the point before;
// - the step outlines of both sums: the least and greatest height of the
//   rectangles that reach into it. The rectangle between two successive
//   points x(k-1) and x(k) has the height f(x(k)) in the right-point sum
//   (per Eccesso) and f(x(k-1)) in the left-point sum (per Difetto), the
//   value 0 standing for a failed point, as in the sums.

constexpr int kEveryPointLimit = 501;
constexpr int kMaxPictureColumns = 2048;

struct PictureColumn {
  int okCount;        // points that did not fail
  float low, high;    // least and greatest value of those points
  float first, last;  // the first and the last of them
  unsigned char failed;       // a point in the column failed
  unsigned char breakBefore;  // a failed point lies between first and the ok point before it
  unsigned char covered;      // a rectangle reaches into the column
  float excessLow, excessHigh;  // heights of the right-point sum's rectangles here
  float defectLow, defectHigh;  // heights of the left-point sum's rectangles here
};

struct PicturePoints {
  float a = 0, b = 0;
  int columns = 0;
  long long count = 0;
  long long failedCount = 0;

  // Every point, where count is at most kEveryPointLimit.
  float x[kEveryPointLimit];
  float value[kEveryPointLimit];
  unsigned char failed[kEveryPointLimit];

  // The columns, where count is beyond kEveryPointLimit. Column c holds the
  // points x with threshold[c] <= x < threshold[c + 1]; the last one also b.
  bool decimated = false;
  float threshold[kMaxPictureColumns + 1];
  PictureColumn column[kMaxPictureColumns];

  // f at the centre of each column (columns samples), where the picture's
  // maker adds it after the run's points are in; else none.
  PictureCurve curve;
};

static_assert(kMaxCurveSamples >= kMaxPictureColumns);

// Up to this many points, each of them is marked in the picture: fewer are
// told apart at a glance, more would crowd the graph.
constexpr long long kMarkedPointLimit = 101;
constexpr double kRunPointRadius = 2.5;

inline bool marksEveryPoint(const PicturePoints& points) {
  return !points.decimated && points.count <= kMarkedPointLimit;
}

// The thresholds of columns (1 to kMaxPictureColumns) equal columns on
// [a, b], b >= a: threshold[0] = a, threshold[columns] = b, each the float
// nearest to its place and none below the one before.
void placeThresholds(float a, float b, int columns, float* threshold);

// Points on [a, b] with columns pixel columns (clamped to 1 to
// kMaxPictureColumns), their thresholds placed, no point and no curve yet.
void startPicturePoints(PicturePoints& points, float a, float b, int columns);

// Calls each(first, end) for every run [first, end) of neighbouring columns
// of points whose column satisfies inRun, from left to right.
template <typename InRun, typename Each>
void forEachColumnRun(const PicturePoints& points, InRun inRun, Each each) {
  for (int c = 0; c < points.columns;) {
    if (!inRun(points.column[c])) {
      ++c;
      continue;
    }
    int end = c;
    while (end < points.columns && inRun(points.column[end])) ++end;
    each(c, end);
    c = end;
  }
}
