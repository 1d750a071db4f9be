#pragma once

// The points of an integration run kept for its picture: received in the
// order the sums take them, in blocks, and held in a size that does not grow
// with the number of parts.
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
  long long count = 0;  // points received so far
  long long failedCount = 0;

  // Every point, while count is at most kEveryPointLimit.
  float x[kEveryPointLimit];
  float value[kEveryPointLimit];
  unsigned char failed[kEveryPointLimit];

  // The columns, once count has passed kEveryPointLimit. Column c holds the
  // points x with threshold[c] <= x < threshold[c + 1]; the last one also b.
  bool decimated = false;
  float threshold[kMaxPictureColumns + 1];
  PictureColumn column[kMaxPictureColumns];

  // Where the folding stands: the column of the last point folded, its value
  // (0 if it failed) and whether a point failed since the last ok one.
  int currentColumn = 0;
  float previousValue = 0;
  bool hasPrevious = false;
  bool failedSinceOk = false;
};

// One block of the run folded into columns on its own, on the thread that
// evaluated it, for addPictureBlock to merge on the calling thread: the
// columns from that of the block's first point to that of its last, as if
// no point came before the block.
constexpr int kBlockColumnsCapacity = 32;

struct PictureBlockColumns {
  bool made = false;      // false when the block spans more columns than fit
  int first = 0, last = 0;  // the columns of the first and the last point
  int failedCount = 0;
  bool failedAtEnd = false;  // a point failed after the block's last ok one
  float firstValue = 0, lastValue = 0;
  PictureColumn column[kBlockColumnsCapacity];  // columns first to last
};

// Starts an empty collection for a run on [a, b] (b >= a) drawn with columns
// pixel columns (1 to kMaxPictureColumns) between a and b.
void startPicturePoints(PicturePoints& points, float a, float b, int columns);

// Adds count points in the order of the run: abscissae ascending, values as
// the sums used them (0 where the point failed), failed[k] 1 where it did.
// The run's hot path: see the note in the .cpp for its cost.
void addPicturePoints(PicturePoints& points, const float* abscissae, const float* values,
                      const unsigned char* failed, int count);

// Folds count points (count >= 1) of a block into block, for points started
// with startPicturePoints: reads only its a, b, columns and thresholds,
// which stay as they are for the whole run, so any thread may call it while
// the calling thread adds earlier blocks. failed may be nullptr where no
// point of the block failed (the run has counted them), which spares the
// search for failed points.
void foldPictureBlock(const PicturePoints& points, const float* abscissae, const float* values,
                      const unsigned char* failed, int count, PictureBlockColumns& block);

// As addPicturePoints, for the next block of the run, with what
// foldPictureBlock made of it: the same columns, merged instead of folded
// point by point where block.made and the points are no longer all kept.
void addPictureBlock(PicturePoints& points, const PictureBlockColumns& block, const float* abscissae,
                     const float* values, const unsigned char* failed, int count);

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
