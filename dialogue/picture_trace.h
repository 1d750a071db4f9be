#pragma once

#include "dialogue/picture.h"

// The shapes a picture of many points draws over its pixel columns, traced
// in the picture's pixels with as few points as show the same: the step
// outline of a sum and the graph of f. Every number of a path costs an SVG
// or PDF a formatted number, so the traces leave out what would not show.

// Room for the points of any trace over kMaxPictureColumns columns: at most
// four a column.
constexpr int kMaxTracePoints = 4 * kMaxPictureColumns;

struct PictureTrace {
  int count = 0;
  double x[kMaxTracePoints], y[kMaxTracePoints];
  // 1 where a piece begins: the path moves there instead of drawing a line.
  unsigned char startsPiece[kMaxTracePoints];
  // Scratch for the simplification of a piece.
  unsigned char keep[kMaxTracePoints];
  int pending[kMaxTracePoints];
};

// The y, in pixels of the image, that a non-antialiased edge at y would be
// drawn at: a fill's edge and the 1-pixel stroke along it cover the same
// pixels for every y in a half pixel (k/2, (k+1)/2] once cairo has rounded y
// to its 1/256 of a pixel, so each half pixel stands for all of it by its
// middle, k/2 + 1/4.
double snapToPixelRow(double y);

// The step outline of one sum over the columns (right is true for the
// right-point sum): one closed piece for each run of covered columns, from
// the lowest to the highest extent of their rectangles, its heights snapped
// to pixel rows and a run of columns at one height a single edge. Drawn
// filled and stroked without antialiasing, it covers the pixels that the
// outline through every column's own height would.
void traceStepOutline(const PicturePoints& points, const PictureFrame& frame, bool right, PictureTrace& trace);

// Points of the graph within this many pixels of the line through the
// points kept around them are left out.
constexpr double kGraphTolerance = 0.2;

// The graph over the columns: each column's first value, its extremes and
// its last at the column's middle, joined across columns, a piece for each
// stretch between failed points; of each piece only the points that a line
// through the kept ones would pass farther than kGraphTolerance from, so
// every point of the columns, a spike's extreme included, lies within
// kGraphTolerance of the traced line.
void traceGraph(const PicturePoints& points, const PictureFrame& frame, PictureTrace& trace);
