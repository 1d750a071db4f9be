#pragma once

#include "picture/picture_frame.h"
#include "picture/picture_points.h"

// The shapes a picture of many points draws over its pixel columns, traced
// in the picture's pixels with as few points as show the same: the step
// outline of a sum and the graph of f. Every number of a path costs an SVG
// or PDF a formatted number, so the traces leave out what would not show.

// Room for the points of any trace over kMaxPictureColumns columns: at most
// four a column, or every point of a run and a curve's sample a column.
constexpr int kMaxTracePoints = 4 * kMaxPictureColumns;
static_assert(kEveryPointLimit + kMaxCurveSamples <= kMaxTracePoints);

struct PictureTrace {
  int count = 0;
  double x[kMaxTracePoints], y[kMaxTracePoints];
  // 1 where a piece begins: the path moves there instead of drawing a line.
  unsigned char startsPiece[kMaxTracePoints];
  // Scratch for the simplification of a piece.
  unsigned char keep[kMaxTracePoints];
  int pending[kMaxTracePoints];
};

// A step outline is drawn without antialiasing as two paths: one filled,
// one stroked 1 pixel wide along its edges. Each has its heights on pixel
// rows of its own: rows are filled where the pixel's centre lies at or below
// a top edge (above a bottom edge), and stroked where the centre lies
// within half a pixel of the edge, so a fill's edge stands for every y that
// fills the same rows at a whole pixel, a stroke's at the middle of a row.
//
// An SVG or PDF has no pixel rows: its outline (kVectorEdges) is one path,
// filled and stroked. Where its columns hold kManyRectangles rectangles or
// more on the whole, each step is narrower than half a pixel, and the
// stair that rows would make of a slope is no step of the sum: the outline
// then takes every column's own heights, a rise between two columns of at
// most kMiddleRise pixels is one point at its middle (half a pixel from its
// ends at most, as far as rows move an edge), and of the points every one
// that the line through the points kept around it passes within
// kOutlineTolerance of is left out. So it passes within 0.5 +
// kOutlineTolerance pixels of every column's heights, a slope of up to a
// pixel a column is a few segments, and a rise of more than that stays.
// Else it has the stroke's rows.
enum StepEdges { kFillEdges, kStrokeEdges, kVectorEdges };
constexpr int kManyRectangles = 2;
constexpr double kMiddleRise = 1;
constexpr double kOutlineTolerance = 0.1;

// The y, in pixels of the image, of the edge that covers the same pixels as
// an edge at y would, once cairo has rounded y to its 1/256 of a pixel.
double snapToPixelRow(double y, StepEdges edges);

// The step outline of one sum over the columns (right is true for the
// right-point sum): one closed piece for each run of covered columns, from
// the lowest to the highest extent of their rectangles, its heights snapped
// to pixel rows for edges (or placed as kVectorEdges says), and a run of
// columns on one height a single edge. Filled (kFillEdges) and stroked
// (kStrokeEdges) without antialiasing, the two cover the pixels that the
// outline through every column's own heights would.
void traceStepOutline(const PicturePoints& points, const PictureFrame& frame, bool right, StepEdges edges,
                      PictureTrace& trace);

// Points of the graph within this many pixels of the line through the
// points kept around them are left out.
constexpr double kGraphTolerance = 0.2;

// A column of at least this many points that did not fail shows f by the
// run's own values; one of fewer, where the picture has f's curve
// (picture_curve.h), takes the curve's sample at its middle too.
constexpr int kDenseColumn = 2;

// The graph over the columns, a piece for each stretch between failed
// points: in each column its first value at the column's left edge, its
// last at the right edge and its extremes at the middle (a column of one
// value, one point at its middle), joined across columns; of each piece
// only the points that the line through the kept ones would pass farther
// than kGraphTolerance from. So the line reaches within kGraphTolerance of
// every column's every value, a spike's extreme included, within the
// column, and a steep straight stretch is one segment instead of a stair.
//
// With the curve (one sample a column), a column of fewer than
// kDenseColumn values and no failed point has its sample at its middle
// beside its value, if any (a and b, which the first and the last column
// hold, at their edges): there the run's points are too far apart to show
// f between them. A sample where f fails, in a column without values,
// breaks the line.
void traceGraph(const PicturePoints& points, const PictureFrame& frame, PictureTrace& trace);

// The graph of a run whose every point is kept, with the curve: the run's
// points and the curve's samples merged in the order of x, a piece for each
// stretch between a failed point or sample and the next, each simplified
// as traceGraph's. It goes through every point of the run, so every value
// the sums take shows, and between them it follows f.
void traceEveryPointCurve(const PicturePoints& points, const PictureFrame& frame, PictureTrace& trace);
