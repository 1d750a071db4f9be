#include "picture/picture_trace.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// Columns set by hand on a frame where a value v lies at pixel row
// 200 - v and the column c spans the pixels c to c + 1.
constexpr int kColumns = 1000, kHeight = 400;

PictureFrame plainFrame() {
  PictureFrame f;
  f.left = f.xMin = 0;
  f.right = f.xMax = kColumns;
  f.top = 0;
  f.bottom = kHeight;
  f.yMin = -kHeight / 2;
  f.yMax = kHeight / 2;
  return f;
}

double rowOf(float v) { return kHeight / 2 - static_cast<double>(v); }

std::unique_ptr<PicturePoints> columnsOf(const std::function<void(int, PictureColumn&)>& fill) {
  auto p = std::make_unique<PicturePoints>();
  startPicturePoints(*p, 0, kColumns, kColumns);
  p->decimated = true;
  for (int c = 0; c < kColumns; ++c) {
    p->column[c] = PictureColumn{};
    fill(c, p->column[c]);
  }
  return p;
}

// Every rectangle of both sums covers column c with heights from low to
// high.
void cover(PictureColumn& col, float low, float high) {
  col.covered = 1;
  col.excessLow = col.defectLow = low;
  col.excessHigh = col.defectHigh = high;
}

void line(PictureColumn& col, float first, float low, float high, float last) {
  col.okCount = 1;
  col.first = first;
  col.low = low;
  col.high = high;
  col.last = last;
}

using Path = std::function<void(cairo_t*)>;

// The pixels of one path filled and another stroked as the picture draws a
// step outline: translucent, without antialiasing.
std::vector<std::uint32_t> rendered(const Path& filled, const Path& stroked) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kColumns + 10, kHeight + 10);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  filled(cr);
  cairo_set_source_rgba(cr, 0.93, 0.45, 0.05, 0.35);
  cairo_fill(cr);
  stroked(cr);
  cairo_set_source_rgba(cr, 0.74, 0.36, 0.04, 0.9);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_surface_flush(s);
  std::vector<std::uint32_t> pixels;
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < kHeight + 10; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(s));
    for (int x = 0; x < kColumns + 10; ++x) pixels.push_back(row[x] & 0xffffff);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return pixels;
}

void appendClosed(cairo_t* cr, const PictureTrace& t) {
  for (int k = 0; k < t.count; ++k) {
    if (t.startsPiece[k]) {
      if (k > 0) cairo_close_path(cr);
      cairo_move_to(cr, t.x[k], t.y[k]);
    } else {
      cairo_line_to(cr, t.x[k], t.y[k]);
    }
  }
  if (t.count) cairo_close_path(cr);
}

// The outline through every covered column's own heights, unsnapped.
void appendEveryColumn(cairo_t* cr, const PicturePoints& p, const PictureFrame& f) {
  auto top = [&](int c) { return pictureY(f, std::max(0.0f, p.column[c].excessHigh)); };
  auto bottom = [&](int c) { return pictureY(f, std::min(0.0f, p.column[c].excessLow)); };
  auto edge = [&](int c) { return pictureX(f, p.threshold[c]); };
  for (int c = 0; c < p.columns;) {
    if (!p.column[c].covered) {
      ++c;
      continue;
    }
    int end = c;
    while (end < p.columns && p.column[end].covered) ++end;
    cairo_move_to(cr, edge(c), bottom(c));
    for (int d = c; d < end; ++d) {
      cairo_line_to(cr, edge(d), top(d));
      cairo_line_to(cr, edge(d + 1), top(d));
    }
    for (int d = end - 1; d >= c; --d) {
      cairo_line_to(cr, edge(d + 1), bottom(d));
      cairo_line_to(cr, edge(d), bottom(d));
    }
    cairo_close_path(cr);
    c = end;
  }
}

// Heights stepping by cairo's 1/256 of a pixel through every place in the
// pixel, whole and half pixels included, rising and falling, below 0 as
// well as above, and at random with gaps: the snapped outlines, filled and
// stroked, cover every pixel as the outline through each column's own
// heights does, colour for colour.
TEST(StepOutline, SnappedToPixelRowsItCoversTheSamePixels) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> anywhere(-190, 190);
  const struct {
    const char* what;
    std::function<void(int, PictureColumn&)> fill;
  } cases[] = {
      {"rising by 1/256", [](int c, PictureColumn& col) { cover(col, 0, 100 + c / 256.0f); }},
      {"falling by 1/256", [](int c, PictureColumn& col) { cover(col, 0, 190 - c / 256.0f); }},
      {"below 0", [](int c, PictureColumn& col) { cover(col, -150 + c / 256.0f, c % 3 ? 0 : 20 + c / 512.0f); }},
      {"at random with gaps",
       [&](int c, PictureColumn& col) {
         if (c % 97 == 5) return;
         const float v = anywhere(random), w = anywhere(random);
         cover(col, std::min(v, w), std::max(v, w));
       }},
  };
  const PictureFrame f = plainFrame();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto p = columnsOf(c.fill);
    auto fill = std::make_unique<PictureTrace>(), stroke = std::make_unique<PictureTrace>();
    traceStepOutline(*p, f, true, kFillEdges, *fill);
    traceStepOutline(*p, f, true, kStrokeEdges, *stroke);
    const Path everyColumn = [&](cairo_t* cr) { appendEveryColumn(cr, *p, f); };
    const auto want = rendered(everyColumn, everyColumn);
    const auto got = rendered([&](cairo_t* cr) { appendClosed(cr, *fill); },
                              [&](cairo_t* cr) { appendClosed(cr, *stroke); });
    ASSERT_EQ(want.size(), got.size());
    int differing = 0;
    for (std::size_t k = 0; k < want.size(); ++k) differing += want[k] != got[k];
    EXPECT_EQ(differing, 0);
  }
}

// A run of columns on one pixel row is one edge, for the fill as for the
// stroke: a flat run is a rectangle, heights within one pixel row merge,
// and an uncovered column starts a new piece.
TEST(StepOutline, ColumnsOnOnePixelRowMakeOneEdge) {
  const struct {
    const char* what;
    std::function<void(int, PictureColumn&)> fill;
    int points, pieces;
  } cases[] = {
      {"flat", [](int, PictureColumn& col) { cover(col, 0, 50); }, 4, 1},
      {"within a row", [](int c, PictureColumn& col) { cover(col, 0, 50.15f + c / 100000.0f); }, 4, 1},
      {"two levels", [](int c, PictureColumn& col) { cover(col, 0, c < 300 ? 50 : 80); }, 6, 1},
      {"a gap", [](int c, PictureColumn& col) { if (c != 600) cover(col, 0, 50); }, 8, 2},
  };
  const PictureFrame f = plainFrame();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto p = columnsOf(c.fill);
    for (StepEdges edges : {kFillEdges, kStrokeEdges}) {
      auto trace = std::make_unique<PictureTrace>();
      traceStepOutline(*p, f, false, edges, *trace);
      EXPECT_EQ(trace->count, c.points) << edges;
      int pieces = 0;
      for (int k = 0; k < trace->count; ++k) pieces += trace->startsPiece[k];
      EXPECT_EQ(pieces, c.pieces) << edges;
    }
  }
}

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
  const double u = length > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0, 1.0) : 0;
  return std::hypot(ax + u * dx - px, ay + u * dy - py);
}

// The distance from (x, y) to the closed outline of a trace's pieces.
double distanceToOutline(const PictureTrace& t, double x, double y) {
  double nearest = INFINITY;
  for (int k = 0; k < t.count; ++k) {
    int next = k + 1;
    if (next == t.count || t.startsPiece[next]) {
      next = k;  // back to the piece's first point
      while (!t.startsPiece[next]) --next;
    }
    nearest = std::min(nearest, distanceToSegment(x, y, t.x[k], t.y[k], t.x[next], t.y[next]));
  }
  return nearest;
}

// An SVG's or PDF's outline of many rectangles a column: a gentle slope or
// curve is a few segments, a steep one a stair, a jump between columns
// stays, and every corner of the outline through every column's own
// heights lies within the bound of it. With fewer rectangles it is the
// stroke's outline.
TEST(StepOutline, AVectorOutlineOfManyRectanglesIsFewSegmentsNearEveryColumn) {
  const struct {
    const char* what;
    std::function<void(int, PictureColumn&)> fill;
    int mostPoints;
  } cases[] = {
      {"gentle slope", [](int c, PictureColumn& col) { cover(col, 0, c * 0.17f); }, 6},
      {"slope", [](int c, PictureColumn& col) { cover(col, 0, c * 0.83f - 300); }, 6},
      {"steep slope, a stair", [](int c, PictureColumn& col) { cover(col, 0, c * 1.3f - 600); }, 4 * kColumns},
      {"curve", [](int c, PictureColumn& col) { cover(col, 0, c * c / 2500.0f - 200); }, 80},
      {"jump", [](int c, PictureColumn& col) { cover(col, 0, c < 500 ? 20 : 80); }, 6},
      {"below 0", [](int c, PictureColumn& col) { cover(col, -c * 0.1f, 0); }, 6},
  };
  const PictureFrame f = plainFrame();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = columnsOf(c.fill);
    p->count = static_cast<long long>(kManyRectangles) * kColumns;
    auto trace = std::make_unique<PictureTrace>();
    traceStepOutline(*p, f, true, kVectorEdges, *trace);
    EXPECT_LE(trace->count, c.mostPoints);
    for (int d = 0; d < kColumns; ++d) {
      const PictureColumn& col = p->column[d];
      const double top = pictureY(f, std::max(0.0f, col.excessHigh));
      const double bottom = pictureY(f, std::min(0.0f, col.excessLow));
      for (double x : {pictureX(f, p->threshold[d]), pictureX(f, p->threshold[d + 1])})
        for (double y : {top, bottom})
          ASSERT_LE(distanceToOutline(*trace, x, y), 0.5 + kOutlineTolerance + 1e-9) << d;
    }

    p->count = static_cast<long long>(kManyRectangles) * kColumns - 1;
    auto stroke = std::make_unique<PictureTrace>();
    traceStepOutline(*p, f, true, kVectorEdges, *trace);
    traceStepOutline(*p, f, true, kStrokeEdges, *stroke);
    ASSERT_EQ(trace->count, stroke->count);
    for (int k = 0; k < trace->count; ++k) {
      EXPECT_EQ(trace->x[k], stroke->x[k]);
      EXPECT_EQ(trace->y[k], stroke->y[k]);
    }
  }
}

// The pieces of a graph's trace, each a list of its points' indices.
std::vector<std::vector<int>> piecesOf(const PictureTrace& t) {
  std::vector<std::vector<int>> pieces;
  for (int k = 0; k < t.count; ++k) {
    if (t.startsPiece[k]) pieces.emplace_back();
    pieces.back().push_back(k);
  }
  return pieces;
}

// Straight and flat stretches shrink to their ends, steep ones too, a spike
// keeps its extreme, a failed point between columns breaks the line there
// and a column alone between failures is a piece of one point; throughout,
// every value of every column lies within the tolerance of its piece,
// somewhere across the column.
TEST(GraphTrace, KeepsWhatShowsAndBreaksAtFailedPoints) {
  struct Piece {
    int firstColumn, lastColumn;
  };
  const struct {
    const char* what;
    std::function<void(int, PictureColumn&)> fill;
    int maxPoints;
    std::vector<Piece> pieces;
  } cases[] = {
      {"flat", [](int, PictureColumn& col) { line(col, 50, 50, 50, 50); }, 2, {{0, 999}}},
      {"sloped", [](int c, PictureColumn& col) { line(col, c * 0.3f, c * 0.3f, c * 0.3f, c * 0.3f); }, 2, {{0, 999}}},
      {"steep, then flat",
       [](int c, PictureColumn& col) {
         const float v = c < 100 ? -150.0f + 3 * c : 150;
         line(col, v, v, c < 100 ? v + 3 : v, c < 100 ? v + 3 : v);
       },
       3, {{0, 999}}},
      {"a spike",
       [](int c, PictureColumn& col) {
         line(col, 50, 50, c == 400 ? 190 : 50.1f, 50);
       },
       5, {{0, 999}}},
      {"a dip of half a pixel", [](int c, PictureColumn& col) { line(col, 50, c == 700 ? 49.5f : 50, 50, 50); }, 5,
       {{0, 999}}},
      {"failed columns",
       [](int c, PictureColumn& col) {
         if (c >= 300 && c < 310) return;
         line(col, 50 + c * 0.1f, 50 + c * 0.1f, 50 + c * 0.1f, 50 + c * 0.1f);
         col.breakBefore = c == 310;
       },
       4, {{0, 299}, {310, 999}}},
      {"a failed point inside a straight line",
       [](int c, PictureColumn& col) {
         line(col, 100, 100, 100, 100);
         col.breakBefore = c == 500;
       },
       4, {{0, 499}, {500, 999}}},
      {"a column alone",
       [](int c, PictureColumn& col) {
         if (c == 500 || c < 499 || c > 501) line(col, 80, 80, 80, 80);
         col.breakBefore = c == 500 || c == 502;
       },
       5, {{0, 498}, {500, 500}, {502, 999}}},
      {"wiggly",
       [](int c, PictureColumn& col) {
         auto f = [](double x) { return static_cast<float>(150 * std::sin(x / 40) + 3 * std::sin(x * 1.7)); };
         const float a = f(c), b = f(c + 0.5), d = f(c + 1);
         line(col, a, std::min({a, b, d}), std::max({a, b, d}), d);
       },
       4 * kColumns, {{0, 999}}},
  };
  const PictureFrame f = plainFrame();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto p = columnsOf(c.fill);
    auto trace = std::make_unique<PictureTrace>();
    traceGraph(*p, f, *trace);
    EXPECT_LE(trace->count, c.maxPoints);
    const auto pieces = piecesOf(*trace);
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const auto& piece = pieces[k];
      const int firstColumn = c.pieces[k].firstColumn, lastColumn = c.pieces[k].lastColumn;
      EXPECT_GE(trace->x[piece.front()], firstColumn);
      EXPECT_LE(trace->x[piece.front()], firstColumn + 1);
      EXPECT_GE(trace->x[piece.back()], lastColumn);
      EXPECT_LE(trace->x[piece.back()], lastColumn + 1);
      // Each column's values lie within the tolerance of the piece's line
      // (a point alone of itself) at some x across the column, sampled
      // every 1/64 of a pixel; the line never goes left, so only its
      // segments near the column can come near.
      for (int col = firstColumn; col <= lastColumn; ++col) {
        const PictureColumn& column = p->column[col];
        for (float v : {column.first, column.low, column.high, column.last}) {
          const double y = rowOf(v);
          double nearest = 1e9;
          for (double x = col; x <= col + 1.0; x += 1.0 / 64)
            nearest = std::min(nearest, std::hypot(trace->x[piece[0]] - x, trace->y[piece[0]] - y));
          for (std::size_t j = 1; j < piece.size(); ++j) {
            const double x0 = trace->x[piece[j - 1]], x1 = trace->x[piece[j]];
            if (x1 < col - 1 || x0 > col + 2) continue;
            for (double x = col; x <= col + 1.0; x += 1.0 / 64)
              nearest = std::min(nearest, distanceToSegment(x, y, x0, trace->y[piece[j - 1]], x1, trace->y[piece[j]]));
          }
          ASSERT_LE(nearest, kGraphTolerance + 1.0 / 64) << "column " << col << " value " << v;
        }
      }
    }
  }
}

// A curve sampled at every column's middle: f(c + 1/2) in column c.
void sampleCurve(PicturePoints& p, const std::function<float(double)>& f,
                 const std::function<bool(int)>& fails = [](int) { return false; }) {
  p.curve.count = p.columns;
  for (int c = 0; c < p.columns; ++c) {
    p.curve.x[c] = c + 0.5f;
    p.curve.failed[c] = fails(c);
    p.curve.value[c] = fails(c) ? 0 : f(c + 0.5);
  }
}

// The distance from (x, y) to a piece's line.
double distanceToPiece(const PictureTrace& t, const std::vector<int>& piece, double x, double y) {
  double nearest = std::hypot(t.x[piece[0]] - x, t.y[piece[0]] - y);
  for (std::size_t j = 1; j < piece.size(); ++j)
    nearest = std::min(nearest, distanceToSegment(x, y, t.x[piece[j - 1]], t.y[piece[j - 1]], t.x[piece[j]],
                                                  t.y[piece[j]]));
  return nearest;
}

// Columns of one point or none take the curve's sample at their middle,
// so the line follows f between points far apart instead of their chord;
// columns of several points keep their own values, a spike among them
// too; a sample where f fails, in a column without points, breaks the
// line, and a column with a failed point takes no sample.
TEST(GraphTrace, SparseColumnsTakeTheCurvesSample) {
  auto f = [](double x) { return static_cast<float>(150 * std::sin(x / 60)); };
  const PictureFrame frame = plainFrame();

  // A point every 100 columns: the line is the curve, not the chords.
  auto sparse = columnsOf([&](int c, PictureColumn& col) {
    if (c % 100 == 0 || c == kColumns - 1) line(col, f(c), f(c), f(c), f(c));
  });
  sampleCurve(*sparse, f);
  auto trace = std::make_unique<PictureTrace>();
  traceGraph(*sparse, frame, *trace);
  auto pieces = piecesOf(*trace);
  ASSERT_EQ(pieces.size(), 1u);
  for (int c = 5; c < kColumns - 5; c += 10)
    EXPECT_LE(distanceToPiece(*trace, pieces[0], c + 0.5, rowOf(f(c + 0.5))), kGraphTolerance + 1e-6) << c;
  // The first and the last column's value, a and b, at the edges.
  EXPECT_EQ(trace->x[pieces[0].front()], 0);
  EXPECT_EQ(trace->x[pieces[0].back()], kColumns);

  // Dense columns, a spike among them: the samples, on f, do not flatten it.
  auto dense = columnsOf([&](int c, PictureColumn& col) {
    line(col, f(c), std::min(f(c), f(c + 1)), c == 400 ? 190 : std::max(f(c), f(c + 1)), f(c + 1));
    col.okCount = kDenseColumn;
  });
  sampleCurve(*dense, f);
  traceGraph(*dense, frame, *trace);
  double highest = INFINITY;
  for (int k = 0; k < trace->count; ++k)
    if (trace->x[k] >= 400 && trace->x[k] <= 401) highest = std::min(highest, trace->y[k]);
  EXPECT_NEAR(highest, rowOf(190), 1e-9);

  // Empty columns 300 to 309 where f fails, and a failed point in column
  // 600 that the next column's breakBefore tells: three pieces.
  auto failing = columnsOf([&](int c, PictureColumn& col) {
    if (c % 100 == 0 || c == kColumns - 1) line(col, f(c), f(c), f(c), f(c));
    if (c == 600) {
      col = PictureColumn{};
      col.failed = 1;
    }
    if (c == 700) col.breakBefore = 1;
  });
  sampleCurve(*failing, f, [](int c) { return c >= 300 && c < 310; });
  traceGraph(*failing, frame, *trace);
  pieces = piecesOf(*trace);
  ASSERT_EQ(pieces.size(), 3u);
  // Column 300 holds a point, whose value stays.
  EXPECT_LE(trace->x[pieces[0].back()], 301);
  EXPECT_GE(trace->x[pieces[1].front()], 310);
  EXPECT_LT(trace->x[pieces[1].back()], 600);
  EXPECT_GE(trace->x[pieces[2].front()], 601);
}

// A run of few points with the curve: the line goes through every point
// and, between them, through every sample, in the order of x; a failed
// point or sample breaks it.
TEST(GraphTrace, EveryPointAndItsCurveMergeInTheOrderOfX) {
  auto f = [](double x) { return static_cast<float>(x * x / 5000 - 150); };
  const PictureFrame frame = plainFrame();
  auto p = std::make_unique<PicturePoints>();
  startPicturePoints(*p, 0, kColumns, kColumns);
  p->count = 5;
  for (int k = 0; k < 5; ++k) {
    p->x[k] = k * 250.0f;
    p->value[k] = f(p->x[k]);
    p->failed[k] = 0;
  }
  sampleCurve(*p, f);
  auto trace = std::make_unique<PictureTrace>();
  traceEveryPointCurve(*p, frame, *trace);
  auto pieces = piecesOf(*trace);
  ASSERT_EQ(pieces.size(), 1u);
  for (int k = 1; k < trace->count; ++k) EXPECT_GT(trace->x[k], trace->x[k - 1]);
  for (int c = 0; c < kColumns; ++c)
    ASSERT_LE(distanceToPiece(*trace, pieces[0], c + 0.5, rowOf(f(c + 0.5))), kGraphTolerance + 1e-6) << c;
  for (int k = 0; k < 5; ++k)
    EXPECT_LE(distanceToPiece(*trace, pieces[0], p->x[k], rowOf(p->value[k])), kGraphTolerance + 1e-6) << k;

  // The point at 500 fails, and so do the samples from 800 to 809.
  p->failed[2] = 1;
  p->value[2] = 0;
  sampleCurve(*p, f, [](int c) { return c >= 800 && c < 810; });
  traceEveryPointCurve(*p, frame, *trace);
  pieces = piecesOf(*trace);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_NEAR(trace->x[pieces[0].back()], 499.5, 1e-9);
  EXPECT_NEAR(trace->x[pieces[1].front()], 500.5, 1e-9);
  EXPECT_NEAR(trace->x[pieces[1].back()], 799.5, 1e-9);
  EXPECT_NEAR(trace->x[pieces[2].front()], 810.5, 1e-9);
  EXPECT_NEAR(trace->x[pieces[2].back()], 1000, 1e-9);
}

}  // namespace
