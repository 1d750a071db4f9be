#include "picture/picture_trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Not a hot path: a trace is made once a picture, from at most
// kMaxPictureColumns columns. What it saves is in the writing of an SVG or
// PDF, where every point left out is two numbers fewer for cairo to format.

double snapToPixelRow(double y, StepEdges edges) {
  // cairo keeps a coordinate in 1/256 of a pixel, rounded to the nearest.
  // With pixel centres at k + 1/2, a fill's top edge at y fills from the
  // row ceil(y - 1/2) down, and the stroke along it, [y - 1/2, y + 1/2)
  // as cairo samples it, covers the row ceil(y) - 1.
  const double rounded = std::nearbyint(y * 256) / 256;
  return edges == kFillEdges ? std::ceil(rounded - 0.5) : std::ceil(rounded) - 0.5;
}

namespace {

void addPoint(PictureTrace& t, double x, double y, bool startsPiece) {
  t.x[t.count] = x;
  t.y[t.count] = y;
  t.startsPiece[t.count] = startsPiece;
  ++t.count;
}

// The square of the distance from (px, py) to the segment from (ax, ay) to
// (bx, by).
double squaredDistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
  double u = length > 0 ? ((px - ax) * dx + (py - ay) * dy) / length : 0;
  u = std::clamp(u, 0.0, 1.0);
  const double ex = ax + u * dx - px, ey = ay + u * dy - py;
  return ex * ex + ey * ey;
}

// Keeps of the points first to end - 1 those that the line through the
// kept ones would pass farther than tolerance from (Douglas and
// Peucker's way: the farthest point from the segment between two kept
// ones is kept when it lies too far, and both halves are looked at in
// turn), moved together from first on; returns the end of the kept points.
int simplifyPiece(PictureTrace& t, int first, int end, double tolerance) {
  if (end - first <= 2) return end;
  unsigned char* keep = t.keep;
  std::memset(keep + first, 0, end - first);
  keep[first] = keep[end - 1] = 1;
  // Segments still to look at, as pairs of kept points with points between
  // them; their insides do not overlap, so there are fewer than
  // (end - first) / 2 of them.
  int* pending = t.pending;
  int waiting = 0;
  pending[waiting++] = first;
  pending[waiting++] = end - 1;
  const double limit = tolerance * tolerance;
  while (waiting > 0) {
    const int b = pending[--waiting], a = pending[--waiting];
    double farthest = -1;
    int at = a;
    for (int k = a + 1; k < b; ++k) {
      const double d = squaredDistanceToSegment(t.x[k], t.y[k], t.x[a], t.y[a], t.x[b], t.y[b]);
      if (d > farthest) {
        farthest = d;
        at = k;
      }
    }
    if (farthest <= limit) continue;
    keep[at] = 1;
    if (at - a >= 2) {
      pending[waiting++] = a;
      pending[waiting++] = at;
    }
    if (b - at >= 2) {
      pending[waiting++] = at;
      pending[waiting++] = b;
    }
  }
  int kept = first;
  for (int k = first; k < end; ++k) {
    if (!keep[k]) continue;
    t.x[kept] = t.x[k];
    t.y[kept] = t.y[k];
    t.startsPiece[kept] = t.startsPiece[k];
    ++kept;
  }
  return kept;
}

// Whether a vector outline takes its columns' own heights, simplified.
bool manyRectanglesPerColumn(const PicturePoints& p) {
  return p.count >= static_cast<long long>(kManyRectangles) * p.columns;
}

}  // namespace

void traceStepOutline(const PicturePoints& p, const PictureFrame& frame, bool right, StepEdges edges,
                      PictureTrace& t) {
  t.count = 0;
  const bool ownHeights = edges == kVectorEdges && manyRectanglesPerColumn(p);
  if (edges == kVectorEdges && !ownHeights) edges = kStrokeEdges;
  auto place = [&](float height) {
    const double y = nearPicture(pictureY(frame, height));
    return ownHeights ? y : snapToPixelRow(y, edges);
  };
  auto top = [&](int c) {
    const PictureColumn& col = p.column[c];
    return place(std::max(0.0f, right ? col.excessHigh : col.defectHigh));
  };
  auto bottom = [&](int c) {
    const PictureColumn& col = p.column[c];
    return place(std::min(0.0f, right ? col.excessLow : col.defectLow));
  };
  auto edge = [&](int c) { return pictureX(frame, p.threshold[c]); };
  // The edge between two columns at heights from and to.
  auto rise = [&](double x, double from, double to) {
    if (ownHeights && std::fabs(to - from) <= kMiddleRise) {
      addPoint(t, x, (from + to) / 2, false);
    } else {
      addPoint(t, x, from, false);
      addPoint(t, x, to, false);
    }
  };
  forEachColumnRun(p, [](const PictureColumn& column) { return column.covered != 0; }, [&](int c, int end) {
    // Along the tops from left to right, then back along the bottoms, a
    // corner only where the height changes; closing the piece draws the
    // left edge.
    const int pieceStart = t.count;
    addPoint(t, edge(c), bottom(c), true);
    double level = top(c);
    addPoint(t, edge(c), level, false);
    for (int d = c + 1; d < end; ++d) {
      const double next = top(d);
      if (next == level) continue;
      rise(edge(d), level, next);
      level = next;
    }
    addPoint(t, edge(end), level, false);
    level = bottom(end - 1);
    addPoint(t, edge(end), level, false);
    for (int d = end - 2; d >= c; --d) {
      const double next = bottom(d);
      if (next == level) continue;
      rise(edge(d + 1), level, next);
      level = next;
    }
    if (ownHeights) t.count = simplifyPiece(t, pieceStart, t.count, kOutlineTolerance);
  });
}

namespace {

// Where in its column a point of the graph is drawn.
enum ColumnPlace { kLeftEdge, kMiddle, kRightEdge };

struct ColumnPoint {
  ColumnPlace place;
  float value;
};

// The points of a column's line: its first value at its left edge, where a
// column of many points has it, its last at its right edge, its extremes
// between, at the middle, unless the first or the last is one; a column of
// one value is one point at the middle. The line never goes over a stretch
// twice. Gives their number, 1 to 4.
int columnPath(const PictureColumn& col, ColumnPoint path[4]) {
  if (col.low == col.high) {
    path[0] = {kMiddle, col.low};
    return 1;
  }
  int n = 0;
  path[n++] = {kLeftEdge, col.first};
  if (col.first == col.low || col.first == col.high) {
    const float other = col.first == col.low ? col.high : col.low;
    if (other != col.last) path[n++] = {kMiddle, other};
  } else if (col.last == col.low) {
    path[n++] = {kMiddle, col.high};
  } else if (col.last == col.high) {
    path[n++] = {kMiddle, col.low};
  } else {
    path[n++] = {kMiddle, col.low};
    path[n++] = {kMiddle, col.high};
  }
  path[n++] = {kRightEdge, col.last};
  return n;
}

}  // namespace

namespace {

// Where the sample of column c stands beside the column's one value, if
// any: a and b, the values of the first and the last column, at their edges,
// so that the graph reaches them; else both at the middle, the one nearer
// the line so far first.
int sparseColumnPath(const PicturePoints& p, int c, double lastY, bool joined, const PictureFrame& frame,
                     ColumnPoint path[4]) {
  const PictureColumn& col = p.column[c];
  const float sample = p.curve.value[c];
  if (col.okCount == 0) {
    path[0] = {kMiddle, sample};
    return 1;
  }
  if (c == 0) {
    path[0] = {kLeftEdge, col.first};
    path[1] = {kMiddle, sample};
    return 2;
  }
  if (c == p.columns - 1) {
    path[0] = {kMiddle, sample};
    path[1] = {kRightEdge, col.first};
    return 2;
  }
  const bool valueFirst =
      !joined || std::fabs(pictureY(frame, col.first) - lastY) <= std::fabs(pictureY(frame, sample) - lastY);
  path[0] = {kMiddle, valueFirst ? col.first : sample};
  path[1] = {kMiddle, valueFirst ? sample : col.first};
  return 2;
}

bool sampleShows(const PictureCurve& curve, int k) { return !curve.failed[k] && std::isfinite(curve.value[k]); }

}  // namespace

void traceGraph(const PicturePoints& p, const PictureFrame& frame, PictureTrace& t) {
  t.count = 0;
  const bool withCurve = p.curve.count == p.columns;
  int pieceStart = -1;  // where the piece being traced begins, -1 for none
  // A failure lies between the last point traced and the next: a column
  // whose points all failed, or a sample where f fails.
  bool failureSince = false;
  // The line was broken after the last value of the run it went through: a
  // column's breakBefore, which tells of a failure since that value, is
  // then told already.
  bool brokenSinceValue = false;
  auto breakLine = [&]() {
    if (pieceStart >= 0) t.count = simplifyPiece(t, pieceStart, t.count, kGraphTolerance);
    pieceStart = -1;
    brokenSinceValue = true;
  };
  for (int c = 0; c < p.columns; ++c) {
    const PictureColumn& col = p.column[c];
    const bool sparse = withCurve && col.okCount < kDenseColumn && !col.failed;
    const bool sampled = sparse && sampleShows(p.curve, c);
    if (sparse && !sampled && col.okCount == 0) {
      failureSince = true;
      continue;
    }
    if (!col.okCount && !sampled) {
      failureSince |= col.failed != 0;
      continue;
    }
    if (failureSince || (col.breakBefore && !brokenSinceValue)) breakLine();
    failureSince = false;
    const double left = pictureX(frame, p.threshold[c]), right = pictureX(frame, p.threshold[c + 1]);
    const double places[] = {left, pictureX(frame, (static_cast<double>(p.threshold[c]) + p.threshold[c + 1]) / 2),
                             right};
    ColumnPoint path[4];
    const int n = sampled ? sparseColumnPath(p, c, pieceStart >= 0 ? t.y[t.count - 1] : 0, pieceStart >= 0, frame, path)
                          : columnPath(col, path);
    for (int k = 0; k < n; ++k) {
      const double x = places[path[k].place], y = nearPicture(pictureY(frame, path[k].value));
      if (pieceStart >= 0 && t.x[t.count - 1] == x && t.y[t.count - 1] == y) continue;
      if (pieceStart < 0) pieceStart = t.count;
      addPoint(t, x, y, pieceStart == t.count);
    }
    if (col.okCount) brokenSinceValue = false;
  }
  if (pieceStart >= 0) t.count = simplifyPiece(t, pieceStart, t.count, kGraphTolerance);
}

void traceEveryPointCurve(const PicturePoints& p, const PictureFrame& frame, PictureTrace& t) {
  t.count = 0;
  int pieceStart = -1;
  auto take = [&](float x, float value, bool failed) {
    if (failed || !std::isfinite(value)) {
      if (pieceStart >= 0) t.count = simplifyPiece(t, pieceStart, t.count, kGraphTolerance);
      pieceStart = -1;
      return;
    }
    if (pieceStart < 0) pieceStart = t.count;
    addPoint(t, pictureX(frame, x), nearPicture(pictureY(frame, value)), pieceStart == t.count);
  };
  const PictureCurve& curve = p.curve;
  long long k = 0;
  int s = 0;
  while (k < p.count || s < curve.count) {
    if (s == curve.count || (k < p.count && p.x[k] <= curve.x[s])) {
      take(p.x[k], p.value[k], p.failed[k]);
      ++k;
    } else {
      take(curve.x[s], curve.value[s], curve.failed[s]);
      ++s;
    }
  }
  if (pieceStart >= 0) t.count = simplifyPiece(t, pieceStart, t.count, kGraphTolerance);
}
