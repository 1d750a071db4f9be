#include "picture/picture_drawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "picture/picture_colours.h"
#include "picture/picture_frame.h"
#include "picture/picture_lettering.h"
#include "picture/picture_trace.h"

namespace {

void setColour(cairo_t* cr, const PictureColour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Where the marks of failed points sit: on y = 0, the value the sums used,
// or at the edge nearest to it.
double failedMarkY(const PictureFrame& frame) {
  return std::clamp(pictureY(frame, 0), frame.top + 8, frame.bottom - 8);
}

// Every rectangle of one sum: right is true for the right-point sum.
void drawEveryRectangle(cairo_t* cr, const PictureFrame& frame, const PicturePoints& p, bool right,
                        const PictureColour& colour) {
  const double zero = nearPicture(pictureY(frame, 0));
  for (long long k = 1; k < p.count; ++k) {
    const double height = right ? p.value[k] : p.value[k - 1];
    const double x0 = pictureX(frame, p.x[k - 1]), x1 = pictureX(frame, p.x[k]);
    const double top = nearPicture(pictureY(frame, height));
    cairo_rectangle(cr, x0, std::min(zero, top), x1 - x0, std::fabs(zero - top));
  }
  setColour(cr, colour);
  cairo_fill_preserve(cr);
  setColour(cr, outlineOf(colour));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Adds the points of a trace to the path: closed, each piece is a shape;
// open, each is a line, and a piece of one point a dot (round caps).
void appendTrace(cairo_t* cr, const PictureTrace& t, bool closed) {
  for (int k = 0; k < t.count; ++k) {
    if (!t.startsPiece[k]) {
      cairo_line_to(cr, t.x[k], t.y[k]);
      continue;
    }
    if (closed && k > 0) cairo_close_path(cr);
    cairo_move_to(cr, t.x[k], t.y[k]);
    if (!closed && (k + 1 == t.count || t.startsPiece[k + 1])) cairo_line_to(cr, t.x[k], t.y[k]);
  }
  if (closed && t.count > 0) cairo_close_path(cr);
}

// The step outline of one sum over the columns, filled and stroked, without
// antialiasing: on an image its edges are all horizontal and vertical, and
// sharp. There the fill and the stroke each take the pixel rows of their
// own, which cover the pixels that the outline through every column's own
// heights would; a vector surface has no pixel rows to match, and takes one
// path for both (kVectorEdges), which an SVG writes once.
void drawStepOutline(cairo_t* cr, const PictureFrame& frame, const PicturePoints& p, bool right,
                     const PictureColour& colour, PictureSurface surface, PictureTrace& trace) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  setColour(cr, colour);
  if (surface == kPixelSurface) {
    traceStepOutline(p, frame, right, kFillEdges, trace);
    appendTrace(cr, trace, true);
    cairo_fill(cr);
    traceStepOutline(p, frame, right, kStrokeEdges, trace);
    appendTrace(cr, trace, true);
  } else {
    traceStepOutline(p, frame, right, kVectorEdges, trace);
    appendTrace(cr, trace, true);
    cairo_fill_preserve(cr);
  }
  setColour(cr, outlineOf(colour));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

// The graph through every point: a line through the points that did not
// fail, broken at each failed point; a point alone between failures is a
// dot (round caps).
void appendEveryPointGraph(cairo_t* cr, const PictureFrame& frame, const PicturePoints& p) {
  bool joined = false;
  for (long long k = 0; k < p.count; ++k) {
    if (p.failed[k]) {
      joined = false;
      continue;
    }
    const double x = pictureX(frame, p.x[k]), y = nearPicture(pictureY(frame, p.value[k]));
    if (!joined) {
      cairo_move_to(cr, x, y);
      joined = true;
    }
    cairo_line_to(cr, x, y);
  }
}

void drawGraph(cairo_t* cr, const PictureFrame& frame, const PicturePoints& p, PictureTrace& trace) {
  if (p.decimated) {
    traceGraph(p, frame, trace);
    appendTrace(cr, trace, false);
  } else if (p.curve.count > 0) {
    traceEveryPointCurve(p, frame, trace);
    appendTrace(cr, trace, false);
  } else {
    appendEveryPointGraph(cr, frame, p);
  }
  setColour(cr, kGraphColour);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// A dot at each of the run's points that did not fail, where they are few
// enough to tell apart: the line alone does not show where the sums took
// their values.
void drawRunPoints(cairo_t* cr, const PictureFrame& frame, const PicturePoints& p) {
  if (!marksEveryPoint(p)) return;
  for (long long k = 0; k < p.count; ++k) {
    if (p.failed[k]) continue;
    const double x = pictureX(frame, p.x[k]), y = nearPicture(pictureY(frame, p.value[k]));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, kRunPointRadius, 0, 2 * std::numbers::pi);
  }
  setColour(cr, kGraphColour);
  cairo_fill(cr);
}

// A cross at each failed point; over the columns, a bar along y = 0 for each
// run of columns with failed points, with a cross at its middle.
void drawFailedPoints(cairo_t* cr, const PictureFrame& frame, const PicturePoints& p) {
  const double y = failedMarkY(frame);
  setColour(cr, kFailedColour);
  cairo_set_line_width(cr, 2);
  if (!p.decimated) {
    for (long long k = 0; k < p.count; ++k)
      if (p.failed[k]) addCross(cr, pictureX(frame, p.x[k]), y, 5);
    cairo_stroke(cr);
    return;
  }
  // All the crosses in one stroke, then all the bars in one fill: two paths
  // in an SVG or PDF however many runs there are.
  auto failedRun = [](const PictureColumn& column) { return column.failed != 0; };
  auto runX = [&](int c) { return pictureX(frame, p.threshold[c]); };
  forEachColumnRun(p, failedRun, [&](int first, int end) { addCross(cr, (runX(first) + runX(end)) / 2, y, 5); });
  cairo_stroke(cr);
  forEachColumnRun(p, failedRun,
                   [&](int first, int end) { cairo_rectangle(cr, runX(first), y - 1.5, runX(end) - runX(first), 3); });
  cairo_fill(cr);
}

// The axes where 0 is in view, and a and b as dashed lines through the
// whole height.
void drawAxes(cairo_t* cr, const PictureFrame& frame, const PicturePoints& p) {
  setColour(cr, kAxisColour);
  cairo_set_line_width(cr, 1.2);
  if (frame.yMin <= 0 && 0 <= frame.yMax) {
    const double y = pictureY(frame, 0);
    cairo_move_to(cr, frame.left, y);
    cairo_line_to(cr, frame.right, y);
  }
  if (frame.xMin <= 0 && 0 <= frame.xMax) {
    const double x = pictureX(frame, 0);
    cairo_move_to(cr, x, frame.top);
    cairo_line_to(cr, x, frame.bottom);
  }
  cairo_stroke(cr);
  const double dash[] = {6, 4};
  cairo_set_dash(cr, dash, 2, 0);
  setColour(cr, kBoundColour);
  cairo_set_line_width(cr, 1);
  for (double x : {static_cast<double>(p.a), static_cast<double>(p.b)}) {
    cairo_move_to(cr, pictureX(frame, x), frame.top);
    cairo_line_to(cr, pictureX(frame, x), frame.bottom);
  }
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

// The frame and every tick in one stroke: one path in an SVG or PDF.
void drawFrameAndTicks(cairo_t* cr, const PictureFrame& frame, const Ticks& xTicks, const Ticks& yTicks) {
  setColour(cr, kFrameColour);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
  for (int k = 0; k < xTicks.count; ++k) {
    const double x = pictureX(frame, xTicks.value[k]);
    cairo_move_to(cr, x, frame.bottom);
    cairo_line_to(cr, x, frame.bottom + 5);
  }
  for (int k = 0; k < yTicks.count; ++k) {
    const double y = pictureY(frame, yTicks.value[k]);
    cairo_move_to(cr, frame.left - 5, y);
    cairo_line_to(cr, frame.left, y);
  }
  cairo_stroke(cr);
}

// What lies within the plot area, clipped to it.
void drawPlot(cairo_t* cr, const PictureFrame& frame, const PicturePoints& p, PictureSurface surface) {
  cairo_save(cr);
  cairo_rectangle(cr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
  cairo_clip(cr);
  const auto trace = std::make_unique<PictureTrace>();
  if (!p.decimated) {
    drawEveryRectangle(cr, frame, p, true, kExcessColour);
    drawEveryRectangle(cr, frame, p, false, kDefectColour);
  } else {
    drawStepOutline(cr, frame, p, true, kExcessColour, surface, *trace);
    drawStepOutline(cr, frame, p, false, kDefectColour, surface, *trace);
  }
  drawAxes(cr, frame, p);
  drawGraph(cr, frame, p, *trace);
  drawRunPoints(cr, frame, p);
  drawFailedPoints(cr, frame, p);
  cairo_restore(cr);
}

}  // namespace

void drawPicture(cairo_t* cr, const PicturePoints& p, const PictureCaption& caption, cairo_font_face_t* font,
                 PictureSurface surface) {
  PictureFrame frame;
  framePicture(p, frame);
  setColour(cr, kBackgroundColour);
  cairo_paint(cr);
  drawPlot(cr, frame, p, surface);

  Ticks xTicks, yTicks;
  makeTicks(frame.xMin, frame.xMax, 10, xTicks);
  makeTicks(frame.yMin, frame.yMax, 8, yTicks);
  drawFrameAndTicks(cr, frame, xTicks, yTicks);
  drawTickLabels(cr, font, frame, xTicks, yTicks, p);
  drawLegend(cr, font, p);
  drawTitle(cr, font, caption);
  drawCaption(cr, font, caption, p);
}
