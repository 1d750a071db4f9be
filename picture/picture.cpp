#include "picture/picture.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "base/cp437.h"
#include "base/float_format.h"
#include "picture/picture_deflate.h"
#include "picture/picture_numbers.h"
#include "picture/picture_trace.h"
#include "picture/png_strips.h"
#include "picture/replacement_file.h"

static_assert(kPictureReasonSize == kReasonSize);

namespace {

// Layout, in pixels: the plot area, and [a, b] inside it with a margin of
// kInnerMargin on each side, kPictureColumns wide.
constexpr double kLeft = 110, kTop = 64, kBottom = 580;
constexpr double kInnerMargin = 30;
constexpr double kRight = kLeft + 2 * kInnerMargin + kPictureColumns;
constexpr const char* kFont = "DejaVu Sans";
// One face, in two sizes: the title's, and one for every other text. Each
// size is a font of its own in an SVG, whose glyphs' outlines it holds once
// for each (about 1,500 formatted numbers a font). (A bold title, a second
// face, was a second font subset in every PDF: writing the PDF of a
// 10,000,000-part run took 0.3 ms longer, 2.1 against 1.8 ms on 15 cores,
// time stamps around it, medians of 41 interleaved runs.)
constexpr double kTextSize = 13, kTitleSize = 19;

// 1, 2 or 5 times a power of ten, about span / wanted.
double roundStep(double span, int wanted) {
  const double raw = span / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= raw) return m * power;
  return 10 * power;
}

constexpr int kMaxTicks = 32;

struct Ticks {
  int count = 0;
  double value[kMaxTicks];
  char label[kMaxTicks][kFloatTextSize];
  bool labelled = false;
};

// Round values in [low, high], labelled in the console's number format when
// every label is a float and no two neighbours read the same.
void makeTicks(double low, double high, int wanted, Ticks& ticks) {
  ticks.count = 0;
  const double step = roundStep(high - low, wanted);
  if (!(step > 0) || !std::isfinite(step)) return;
  // Ticks beyond the float range have no label: they are left out.
  for (double i = std::ceil(low / step); i * step <= high && ticks.count < kMaxTicks; ++i)
    if (std::fabs(i * step) <= FLT_MAX) ticks.value[ticks.count++] = i * step;
  ticks.labelled = true;
  for (int k = 0; k < ticks.count; ++k) {
    formatFloat(static_cast<float>(ticks.value[k]), ticks.label[k]);
    if (k > 0 && std::strcmp(ticks.label[k], ticks.label[k - 1]) == 0) ticks.labelled = false;
  }
}

// The least and greatest value of the points that did not fail; false when
// every point failed.
bool valueRange(const PicturePoints& p, double& low, double& high) {
  bool any = false;
  auto take = [&](double l, double h) {
    low = any ? std::min(low, l) : l;
    high = any ? std::max(high, h) : h;
    any = true;
  };
  if (!p.decimated) {
    for (long long k = 0; k < p.count; ++k)
      if (!p.failed[k]) take(p.value[k], p.value[k]);
  } else {
    for (int c = 0; c < p.columns; ++c)
      if (p.column[c].okCount) take(p.column[c].low, p.column[c].high);
  }
  return any;
}

void setColour(cairo_t* cr, const PictureColour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The same colour, opaque and darker: the outlines of the rectangles.
void setOutlineColour(cairo_t* cr, const PictureColour& c) {
  cairo_set_source_rgba(cr, c.r * 0.8, c.g * 0.8, c.b * 0.8, 0.9);
}

// The UTF-8 form of a code-page-437 text of length bytes.
std::string utf8(const char* text, int length) {
  std::string out;
  for (int k = 0; k < length; ++k) appendCp437AsUtf8(static_cast<unsigned char>(text[k]), out);
  return out;
}

enum Align { kAlignLeft, kAlignCentre, kAlignRight };

// The texts of a PNG, drawn once for all its strips. Strips drawn at once
// on many threads that each draw their texts wait for each other: cairo
// holds a font's glyphs under one lock while it measures or draws them, and
// a thread that waits there sleeps, which took this machine's host 50 to
// 500 us to undo. Drawn first on one thread, each text on an image of its
// own, the texts are laid over each strip they touch (the first strip's
// thread draws them, while the others draw what needs no text, and wait for
// them where they need them); a text laid over the
// picture gives the pixels it gives drawn on it (its colour is opaque: the
// image holds the colour times each pixel's coverage, which laying it over
// adds to the rest of the pixel as drawing the text would). Measured on the
// picture of a 10,000,000-part run on 15 cores (tools/picture_timing.sh
// with timers around each strip): the strips across the plot area took 2.1
// to 2.5 ms to draw each, 1.2 to 1.6 without their texts, 0.45 on one
// thread.
enum TextGroup { kTickTexts, kLegendTexts, kTitleTexts, kCaptionTexts };

struct TextImage {
  int left, top, width, height;  // in pixels of the picture
  cairo_surface_t* image;
};

struct PictureTexts {
  // The widths of the legend's texts, in order: a strip lays the legend out
  // with them, without the font. (Of the others, a strip needs no width:
  // each text's image is where the text goes.)
  std::vector<double> legendWidths;
  std::vector<TextImage> images;
  enum State { kNotRecorded, kRecording, kRecorded, kFailed };
  std::atomic<int> state{kNotRecorded};
  cairo_status_t failedStatus = CAIRO_STATUS_SUCCESS;  // why the recording failed
  PictureTexts() = default;
  PictureTexts(const PictureTexts&) = delete;
  PictureTexts& operator=(const PictureTexts&) = delete;
  ~PictureTexts() {
    for (const TextImage& t : images) cairo_surface_destroy(t.image);
  }
};

// How the texts of a drawing are drawn: made into texts (recording), or
// taken from texts, which a strip lays over itself at its end. A drawing
// without one draws its texts on its surface.
struct TextPass {
  PictureTexts* texts;
  bool recording;
  TextGroup group = kTickTexts;
  int nextLegendWidth = 0;
};

const cairo_user_data_key_t kTextPassKey = {};

TextPass* textPassOf(cairo_t* cr) { return static_cast<TextPass*>(cairo_get_user_data(cr, &kTextPassKey)); }

void beginTextGroup(cairo_t* cr, TextGroup group) {
  if (TextPass* pass = textPassOf(cr)) pass->group = group;
}

// Once the texts are recorded (or their recording failed), true when they
// were.
bool awaitTexts(const PictureTexts& texts) {
  int state;
  while ((state = texts.state.load(std::memory_order_acquire)) < PictureTexts::kRecorded) std::this_thread::yield();
  return state == PictureTexts::kRecorded;
}

// For a strip, the width of the next text of the pass's group: the
// legend's as recorded, once it is (0 past what was recorded, a failed
// recording, which fails the picture); 0 for the others, which the strip
// does not wait for.
double recordedWidth(TextPass& pass) {
  if (pass.group != kLegendTexts) return 0;
  const std::vector<double>& widths = pass.texts->legendWidths;
  if (!awaitTexts(*pass.texts) || pass.nextLegendWidth >= static_cast<int>(widths.size())) return 0;
  return widths[pass.nextLegendWidth++];
}

// The width of text in cr's font; recorded by a recording pass, taken from
// it by the strips.
double textWidth(cairo_t* cr, const char* text) {
  TextPass* pass = textPassOf(cr);
  if (pass && !pass->recording) return recordedWidth(*pass);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text, &extents);
  if (pass && pass->group == kLegendTexts) pass->texts->legendWidths.push_back(extents.x_advance);
  return extents.x_advance;
}

// Pixels kept around the ink of a text's image: antialiasing shades a
// pixel beyond it.
constexpr int kTextImageMargin = 2;

// text as drawn at (x, y) with cr's font and source, on an image of its
// own covering its ink.
void recordTextImage(cairo_t* cr, const char* text, double x, double y, const cairo_text_extents_t& extents,
                     PictureTexts& texts) {
  if (extents.width <= 0 || extents.height <= 0) return;
  const int left = static_cast<int>(std::floor(x + extents.x_bearing)) - kTextImageMargin;
  const int top = static_cast<int>(std::floor(y + extents.y_bearing)) - kTextImageMargin;
  const int right = static_cast<int>(std::ceil(x + extents.x_bearing + extents.width)) + kTextImageMargin;
  const int bottom = static_cast<int>(std::ceil(y + extents.y_bearing + extents.height)) + kTextImageMargin;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top);
  cairo_surface_set_device_offset(image, -left, -top);
  cairo_t* on = cairo_create(image);
  cairo_set_source(on, cairo_get_source(cr));
  cairo_set_font_face(on, cairo_get_font_face(cr));
  cairo_matrix_t font;
  cairo_get_font_matrix(cr, &font);
  cairo_set_font_matrix(on, &font);
  cairo_move_to(on, x, y);
  cairo_show_text(on, text);
  if (cairo_status(on) != CAIRO_STATUS_SUCCESS) texts.failedStatus = cairo_status(on);
  cairo_destroy(on);
  cairo_surface_flush(image);
  // As a source its pixels lie where layTexts puts them.
  cairo_surface_set_device_offset(image, 0, 0);
  texts.images.push_back({left, top, right - left, bottom - top, image});
}

// Draws text with its baseline at y; returns its width.
double drawText(cairo_t* cr, const char* text, double x, double y, Align align) {
  TextPass* pass = textPassOf(cr);
  if (pass && !pass->recording) return recordedWidth(*pass);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text, &extents);
  if (align == kAlignCentre) x -= extents.x_advance / 2;
  if (align == kAlignRight) x -= extents.x_advance;
  if (pass) {
    if (pass->group == kLegendTexts) pass->texts->legendWidths.push_back(extents.x_advance);
    recordTextImage(cr, text, x, y, extents, *pass->texts);
  } else {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text);
  }
  return extents.x_advance;
}

// Lays the recorded texts that touch rows top to bottom over cr; false
// when they could not be recorded.
bool layTexts(cairo_t* cr, const PictureTexts& texts, double top, double bottom) {
  if (!awaitTexts(texts)) return false;
  for (const TextImage& t : texts.images) {
    if (t.top >= bottom || t.top + t.height <= top) continue;
    cairo_set_source_surface(cr, t.image, t.left, t.top);
    cairo_rectangle(cr, t.left, t.top, t.width, t.height);
    cairo_fill(cr);
  }
  return true;
}

// The pictures' font, DejaVu Sans of Debian's fonts-dejavu-core, read from
// its file through FreeType: the lookup by name through fontconfig took
// three times as long (11 against 3 ms, once a process). Where the file is
// missing, cairo looks the name up itself.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The face, or nullptr where it could not be read; made once, kept for the
// process.
cairo_font_face_t* fontFace() {
  static cairo_font_face_t* const face = []() -> cairo_font_face_t* {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    FT_Face ftFace;
    if (FT_New_Face(library, kFontFile, 0, &ftFace) != 0) {
      FT_Done_FreeType(library);
      return nullptr;
    }
    return cairo_ft_font_face_create_for_ft_face(ftFace, 0);
  }();
  return face;
}

void setFont(cairo_t* cr, double size) {
  if (cairo_font_face_t* face = fontFace())
    cairo_set_font_face(cr, face);
  else
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

void drawCross(cairo_t* cr, double x, double y, double size) {
  cairo_move_to(cr, x - size, y - size);
  cairo_line_to(cr, x + size, y + size);
  cairo_move_to(cr, x - size, y + size);
  cairo_line_to(cr, x + size, y - size);
}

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
  setOutlineColour(cr, colour);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Adds points first to end of a trace to the path: closed, each piece is a
// shape; open, each is a line, and a piece of one point a dot (round caps).
void appendTrace(cairo_t* cr, const PictureTrace& t, int first, int end, bool closed) {
  for (int k = first; k < end; ++k) {
    if (!t.startsPiece[k]) {
      cairo_line_to(cr, t.x[k], t.y[k]);
      continue;
    }
    if (closed && k > first) cairo_close_path(cr);
    cairo_move_to(cr, t.x[k], t.y[k]);
    if (!closed && (k + 1 == end || t.startsPiece[k + 1])) cairo_line_to(cr, t.x[k], t.y[k]);
  }
  if (closed && end > first) cairo_close_path(cr);
}

void appendTrace(cairo_t* cr, const PictureTrace& t, bool closed) { appendTrace(cr, t, 0, t.count, closed); }

// A strip of a PNG takes of the many-point traces only what can reach its
// rows: cairo would make the whole of each path for every strip, and the
// memory for it, fresh on each of the pool's threads the first time, cost
// more than the drawing (the strips across the plot area took 1.0 to 1.5
// ms each on 15 cores, 0.55 once the threads had drawn a picture before).
// What is left out lies where no pixel of the strip is drawn from it, so
// the pixels are the same; the picture tests compare strips of every height
// with the picture drawn whole. Hot: four traces for each strip; each edge
// looked at once.

// The rows of a strip that the paths drawn on cr can reach: those of its
// clip, widened by reach.
struct Rows {
  double top, bottom;
};

Rows rowsReached(cairo_t* cr, double reach) {
  double left, top, right, bottom;
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  return {top - reach, bottom + reach};
}

// One step of cutting a closed piece to rows (Sutherland and Hodgman's
// way): the points of the piece that lie on one side of a row's line, with
// the points where its edges cross the line, handed on to next. Edges that
// are vertical are cut at their own x; a horizontal one lies on one side.
template <typename Next>
struct KeepSide {
  double limit;
  bool below;  // the points with y <= limit, else those with y >= limit
  Next& next;
  bool any = false;
  double firstX = 0, firstY = 0, lastX = 0, lastY = 0;

  bool inside(double y) const { return below ? y <= limit : y >= limit; }
  void edge(double x0, double y0, double x1, double y1) {
    if (inside(y0) != inside(y1)) next.point(x0 + (limit - y0) * (x1 - x0) / (y1 - y0), limit);
    if (inside(y1)) next.point(x1, y1);
  }
  void point(double x, double y) {
    if (any) {
      edge(lastX, lastY, x, y);
    } else {
      any = true;
      firstX = x;
      firstY = y;
    }
    lastX = x;
    lastY = y;
  }
  void close() {
    if (any) edge(lastX, lastY, firstX, firstY);
    any = false;
    next.close();
  }
};

struct ToPath {
  cairo_t* cr;
  bool any = false;
  void point(double x, double y) {
    if (any)
      cairo_line_to(cr, x, y);
    else
      cairo_move_to(cr, x, y);
    any = true;
  }
  void close() {
    if (any) cairo_close_path(cr);
    any = false;
  }
};

// Adds the closed pieces of a trace to the path, each cut to rows (pieces
// of horizontal and vertical edges, as step outlines are: the cut adds
// edges only along the rows' lines, and keeps the others' ends exact): filled,
// they cover the pixels within the rows that the whole pieces cover.
void appendFilledWithinRows(cairo_t* cr, const PictureTrace& t, Rows rows) {
  ToPath path{cr};
  KeepSide<ToPath> aboveBottom{rows.bottom, true, path};
  KeepSide<KeepSide<ToPath>> belowTop{rows.top, false, aboveBottom};
  for (int k = 0; k < t.count; ++k) {
    if (t.startsPiece[k] && k > 0) belowTop.close();
    belowTop.point(t.x[k], t.y[k]);
  }
  if (t.count > 0) belowTop.close();
}

// Adds the pieces of a trace to the path that is to be stroked, each as the
// runs of its edges that reach the rows (each rows.top to rows.bottom once
// widened by the line's reach), with one edge more at each end: the joins
// along a run are those of the whole piece, and its ends, where the line
// ends, lie beyond the rows. A closed piece that reaches them along all its
// edges stays closed; a piece of one point is a dot, kept where it lies
// within them.
void appendStrokedWithinRows(cairo_t* cr, const PictureTrace& t, bool closed, Rows rows) {
  for (int first = 0; first < t.count;) {
    int end = first + 1;
    while (end < t.count && !t.startsPiece[end]) ++end;
    const int points = end - first;
    if (points == 1) {
      if (!closed && t.y[first] >= rows.top && t.y[first] <= rows.bottom) {
        cairo_move_to(cr, t.x[first], t.y[first]);
        cairo_line_to(cr, t.x[first], t.y[first]);
      }
      first = end;
      continue;
    }
    // Edge e goes from point e to point e + 1 (for the last edge of a closed
    // piece, back to its first point).
    const int edges = closed ? points : points - 1;
    auto at = [&](int e) { return first + (e % points + points) % points; };
    auto reaches = [&](int e) {
      if (!closed && (e < 0 || e >= edges)) return false;
      const double y0 = t.y[at(e)], y1 = t.y[at(e + 1)];
      return std::max(y0, y1) >= rows.top && std::min(y0, y1) <= rows.bottom;
    };
    auto kept = [&](int e) { return reaches(e - 1) || reaches(e) || reaches(e + 1); };
    int start = 0;  // an edge left out, where a closed piece's runs begin
    if (closed) {
      while (start < edges && kept(start)) ++start;
      if (start == edges) {
        appendTrace(cr, t, first, end, true);
        first = end;
        continue;
      }
    }
    bool inRun = false;
    for (int n = 0; n < edges; ++n) {
      const int e = closed ? start + n : n;
      if (!kept(e)) {
        inRun = false;
        continue;
      }
      if (!inRun) cairo_move_to(cr, t.x[at(e)], t.y[at(e)]);
      cairo_line_to(cr, t.x[at(e + 1)], t.y[at(e + 1)]);
      inRun = true;
    }
    first = end;
  }
}

// The step outline of one sum over the columns, filled and stroked. On an
// image the fill and the stroke each take the pixel rows of their own,
// which cover the pixels that the outline through every column's own
// heights would; a vector surface has no pixel rows to match, and takes one
// path for both (kVectorEdges), which an SVG writes once. The picture of
// x on [0, 1] in 10,000,000 parts: a PDF of 10.6 KB instead of 15.7 (its
// outlines a stair on pixel rows, 3,650 points), written in a fifth of a
// run less (tools/picture_timing.sh: 1.13 against 1.26 times the run).
void drawStepOutline(cairo_t* cr, const PictureFrame& frame, const PicturePoints& p, bool right,
                     const PictureColour& colour, PictureTrace& trace) {
  // On an image the outline is all horizontal and vertical edges: drawn
  // without antialiasing, sharp and about a tenth of the PNG's time faster
  // (bench/picture_bench.cpp, 10.6 against 9.1 ms). An SVG or PDF leaves
  // antialiasing to its viewer.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  const bool image = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
  traceStepOutline(p, frame, right, image ? kFillEdges : kVectorEdges, trace);
  if (image)
    appendFilledWithinRows(cr, trace, rowsReached(cr, 1));
  else
    appendTrace(cr, trace, true);
  setColour(cr, colour);
  if (image) {
    cairo_fill(cr);
    traceStepOutline(p, frame, right, kStrokeEdges, trace);
    // Half the line's width, the corners' mitres and antialiasing's pixel
    // are within 3 pixels of an edge.
    appendStrokedWithinRows(cr, trace, true, rowsReached(cr, 3));
  } else {
    cairo_fill_preserve(cr);
  }
  setOutlineColour(cr, colour);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

// The graph: a line through the points that did not fail, broken at each
// failed point; a point alone between failures is a dot (round caps). Over
// the columns, the trace of their points.
void drawGraph(cairo_t* cr, const PictureFrame& frame, const PicturePoints& p, PictureTrace* trace) {
  if (!p.decimated) {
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
  } else {
    traceGraph(p, frame, *trace);
    if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE)
      appendStrokedWithinRows(cr, *trace, false, rowsReached(cr, 3));
    else
      appendTrace(cr, *trace, false);
  }
  setColour(cr, kGraphColour);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// A cross at each failed point; over the columns, a bar along y = 0 for each
// run of columns with failed points, with a cross at its middle.
void drawFailedPoints(cairo_t* cr, const PictureFrame& frame, const PicturePoints& p) {
  const double y = failedMarkY(frame);
  setColour(cr, kFailedColour);
  cairo_set_line_width(cr, 2);
  if (!p.decimated) {
    for (long long k = 0; k < p.count; ++k)
      if (p.failed[k]) drawCross(cr, pictureX(frame, p.x[k]), y, 5);
    cairo_stroke(cr);
    return;
  }
  // All the crosses in one stroke, then all the bars in one fill: two paths
  // in an SVG or PDF however many runs there are.
  for (bool bars : {false, true}) {
    forEachColumnRun(
        p, [](const PictureColumn& column) { return column.failed != 0; },
        [&](int first, int end) {
          const double x0 = pictureX(frame, p.threshold[first]), x1 = pictureX(frame, p.threshold[end]);
          if (bars)
            cairo_rectangle(cr, x0, y - 1.5, x1 - x0, 3);
          else
            drawCross(cr, (x0 + x1) / 2, y, 5);
        });
    if (bars)
      cairo_fill(cr);
    else
      cairo_stroke(cr);
  }
}

void drawAxes(cairo_t* cr, const PictureFrame& frame, const PicturePoints& p) {
  cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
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
  // a and b: dashed lines through the whole height.
  const double dash[] = {6, 4};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
  cairo_set_line_width(cr, 1);
  for (double x : {static_cast<double>(p.a), static_cast<double>(p.b)}) {
    cairo_move_to(cr, pictureX(frame, x), frame.top);
    cairo_line_to(cr, pictureX(frame, x), frame.bottom);
  }
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

void drawFrameAndTicks(cairo_t* cr, const PictureFrame& frame, const PicturePoints& p) {
  Ticks xTicks, yTicks;
  makeTicks(frame.xMin, frame.xMax, 10, xTicks);
  makeTicks(frame.yMin, frame.yMax, 8, yTicks);
  // The frame and every tick in one stroke: one path in an SVG or PDF.
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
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

  beginTextGroup(cr, kTickTexts);
  setFont(cr, kTextSize);
  if (xTicks.labelled)
    for (int k = 0; k < xTicks.count; ++k)
      drawText(cr, xTicks.label[k], pictureX(frame, xTicks.value[k]), frame.bottom + 19, kAlignCentre);
  if (yTicks.labelled)
    for (int k = 0; k < yTicks.count; ++k)
      drawText(cr, yTicks.label[k], frame.left - 8, pictureY(frame, yTicks.value[k]) + 4, kAlignRight);

  // a and b under the tick labels.
  char text[kFloatTextSize + 8];
  char number[kFloatTextSize];
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  formatFloat(p.a, number);
  std::snprintf(text, sizeof text, "a = %s", number);
  drawText(cr, text, pictureX(frame, p.a), frame.bottom + 38, kAlignCentre);
  formatFloat(p.b, number);
  std::snprintf(text, sizeof text, "b = %s", number);
  drawText(cr, text, pictureX(frame, p.b), frame.bottom + 38, kAlignCentre);
}

void drawLegend(cairo_t* cr, const PicturePoints& p, double y) {
  beginTextGroup(cr, kLegendTexts);
  setFont(cr, kTextSize);
  double x = kLeft;
  auto label = [&](const char* text) {
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    x += 30 + drawText(cr, text, x + 30, y, kAlignLeft) + 26;
  };
  // A swatch of each sum's colour, and one of both laid over each other, as
  // they are where the rectangles of the two sums overlap.
  auto swatch = [&](const PictureColour* first, const PictureColour* second) {
    for (const PictureColour* colour : {first, second}) {
      if (!colour) continue;
      cairo_rectangle(cr, x, y - 11, 22, 13);
      setColour(cr, *colour);
      cairo_fill_preserve(cr);
      setOutlineColour(cr, *colour);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
  };
  swatch(&kExcessColour, nullptr);
  label("Per Eccesso (valore a destra)");
  swatch(&kDefectColour, nullptr);
  label("Per Difetto (valore a sinistra)");
  swatch(&kExcessColour, &kDefectColour);
  label("Entrambe");

  setColour(cr, kGraphColour);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, x, y - 4);
  cairo_line_to(cr, x + 22, y - 4);
  cairo_stroke(cr);
  label("f(x)");

  if (p.failedCount > 0) {
    setColour(cr, kFailedColour);
    cairo_set_line_width(cr, 2);
    drawCross(cr, x + 11, y - 4, 5);
    cairo_stroke(cr);
    label("f non calcolabile (0 nelle somme)");
  }
}

std::string floatText(float v) {
  char text[kFloatTextSize];
  formatFloat(v, text);
  return text;
}

// The title, made smaller where a long function or long bounds would not
// fit the width.
void drawTitle(cairo_t* cr, const PictureCaption& caption) {
  const std::string title = "Integrale definito da " + floatText(caption.a) + " a " + floatText(caption.b) +
                            " di  f(x) = " + utf8(caption.funzione, caption.lung);
  constexpr double kRoom = kPictureWidth - kLeft - 20;
  beginTextGroup(cr, kTitleTexts);
  setFont(cr, kTitleSize);
  const double width = textWidth(cr, title.c_str());
  if (width > kRoom) setFont(cr, kTitleSize * kRoom / width);
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
  drawText(cr, title.c_str(), kLeft, 38, kAlignLeft);
}

// The caption in two columns: on the left the three results as the report
// names them, on the right the parts, the step and the points, then the
// theoretical value and the error when one was given; with the second
// opinion, its figure in brackets after each of the run's own.
void drawCaption(cairo_t* cr, const PicturePoints& p, const PictureCaption& caption) {
  beginTextGroup(cr, kCaptionTexts);
  setFont(cr, kTextSize);
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
  constexpr double kTopLine = kBottom + 108, kLineHeight = 23, kRightColumn = 620;
  std::string left[] = {
      "Integrale definito per Eccesso = " + floatText(caption.eccesso),
      "Integrale definito per Difetto = " + floatText(caption.difetto),
      "Integrale Medio = " + floatText(caption.medio),
  };
  if (caption.hasComparison) {
    left[0] += "   (in float " + floatText(caption.comparisonEccesso) + ")";
    left[1] += "   (in float " + floatText(caption.comparisonDifetto) + ")";
    left[2] += "   (in float " + floatText(caption.comparisonMedio) + ")";
  }
  for (int k = 0; k < 3; ++k) drawText(cr, left[k].c_str(), kLeft, kTopLine + k * kLineHeight, kAlignLeft);

  std::string points = std::to_string(p.count);
  if (p.failedCount > 0) points += " (non calcolabili: " + std::to_string(p.failedCount) + ")";
  if (caption.hasComparison) points += "   (in float " + std::to_string(caption.comparisonAbscissae) + ")";
  std::string right[4] = {
      "Parti: " + utf8(caption.parts, static_cast<int>(std::strlen(caption.parts))) +
          "     Passo: " + floatText(caption.h),
      "Punti calcolati: " + points,
  };
  if (caption.hasTheoretical) {
    right[2] = "Integrale inserito dall'utente = " + floatText(caption.intT);
    // The error is a percentage; the report prints it bare.
    const std::string error = floatText(caption.error);
    right[3] = "Errore Riscontrato = " +
               (!caption.errorDefined          ? std::string("non calcolabile (valore teorico nullo)")
                : std::isfinite(caption.error) ? error + " %"
                                               : error);
    if (caption.hasComparison && caption.errorDefined) {
      const std::string comparisonError = floatText(caption.comparisonError);
      right[3] += "   (in float " +
                  (std::isfinite(caption.comparisonError) ? comparisonError + " %" : comparisonError) + ")";
    }
  }
  for (int k = 0; k < 4; ++k)
    if (!right[k].empty()) drawText(cr, right[k].c_str(), kRightColumn, kTopLine + k * kLineHeight, kAlignLeft);
}

void drawPicture(cairo_t* cr, const PicturePoints& p, const PictureCaption& caption) {
  PictureFrame frame;
  framePicture(p, frame);
  setColour(cr, kBackgroundColour);
  cairo_paint(cr);

  // What is drawn on: the whole picture, or a strip of a PNG's rows.
  double left, top, right, bottom;
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  cairo_save(cr);
  cairo_rectangle(cr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
  cairo_clip(cr);
  // A strip of a PNG above or below the plot area draws nothing of it: its
  // paths are not even made.
  if (top < frame.bottom && bottom > frame.top) {
    std::unique_ptr<PictureTrace> trace;
    if (!p.decimated) {
      drawEveryRectangle(cr, frame, p, true, kExcessColour);
      drawEveryRectangle(cr, frame, p, false, kDefectColour);
    } else {
      trace = std::make_unique<PictureTrace>();
      drawStepOutline(cr, frame, p, true, kExcessColour, *trace);
      drawStepOutline(cr, frame, p, false, kDefectColour, *trace);
    }
    drawAxes(cr, frame, p);
    drawGraph(cr, frame, p, trace.get());
    drawFailedPoints(cr, frame, p);
  }
  cairo_restore(cr);

  drawFrameAndTicks(cr, frame, p);
  // The title lies above the plot area, the legend and the caption below
  // it: a strip of a PNG that they miss leaves them out, text being a good
  // part of a strip's time.
  const bool below = bottom > kBottom, above = top < kTop;
  if (below) drawLegend(cr, p, kBottom + 72);
  if (above) drawTitle(cr, caption);
  if (below) drawCaption(cr, p, caption);
  if (const TextPass* pass = textPassOf(cr); pass && !pass->recording) layTexts(cr, *pass->texts, top, bottom);
}

// The texts of the picture, and the widths their layout takes, recorded
// for its strips: the parts of the picture that hold text drawn once on an
// image surface of a pixel (every image surface draws text alike), the
// texts on images of their own. Sets texts.state to kRecorded, or to
// kFailed with the reason in texts.failedStatus.
void recordTexts(const PicturePoints& p, const PictureCaption& caption, PictureTexts& texts) {
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  TextPass pass{&texts, true};
  cairo_set_user_data(cr, &kTextPassKey, &pass, nullptr);
  try {
    PictureFrame frame;
    framePicture(p, frame);
    drawFrameAndTicks(cr, frame, p);
    drawLegend(cr, p, kBottom + 72);
    drawTitle(cr, caption);
    drawCaption(cr, p, caption);
  } catch (const std::bad_alloc&) {
    texts.failedStatus = CAIRO_STATUS_NO_MEMORY;
  }
  if (texts.failedStatus == CAIRO_STATUS_SUCCESS && cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    texts.failedStatus = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  texts.state.store(texts.failedStatus == CAIRO_STATUS_SUCCESS ? PictureTexts::kRecorded : PictureTexts::kFailed,
                    std::memory_order_release);
}

cairo_status_t writeToReplacement(void* closure, const unsigned char* data, unsigned int length) {
  return writeReplacement(*static_cast<ReplacementFile*>(closure), data, length) ? CAIRO_STATUS_WRITE_ERROR
                                                                                : CAIRO_STATUS_SUCCESS;
}

// Rows drawn above and below each strip of a PNG and left out of it.
// cairo's antialiasing rasterizer may shade the edge row of what it draws
// a little otherwise than the same row drawn within a larger image: without
// a margin, one pixel under the steep line of a spike in the graph came out
// one step redder at a strip's last row. With one row the strips matched
// the whole picture in every test; the second is a row to spare. The
// picture tests compare a PNG in strips with the picture drawn whole, pixel
// by pixel.
constexpr int kStripMargin = 2;

// The whole picture drawn on surface, its texts laid from texts where
// given; the drawing's cairo status.
cairo_status_t drawOn(cairo_surface_t* surface, const PicturePoints& points, const PictureCaption& caption,
                      PictureTexts* texts = nullptr) {
  cairo_t* cr = cairo_create(surface);
  TextPass pass{texts, false};
  if (texts) cairo_set_user_data(cr, &kTextPassKey, &pass, nullptr);
  drawPicture(cr, points, caption);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  return status;
}

// Draws the picture and writes it to file as PNG, strip by strip on the
// program's pool: each strip of rows is drawn by its worker into pixels of
// its own, offset so that drawPicture draws the whole picture and the strip
// keeps its part, then converted and deflated by the same worker while its
// rows are in its cache.
cairo_status_t drawPng(ReplacementFile& file, const PicturePoints& points, const PictureCaption& caption,
                       const PictureStart* start) {
  PictureTexts texts;
  std::atomic<int> drawStatus{CAIRO_STATUS_SUCCESS};
  auto drawRows = [&](int first, int count, unsigned char* pixels, int stride) {
    // The first strip's thread records the texts before its strip.
    int unclaimed = PictureTexts::kNotRecorded;
    if (texts.state.compare_exchange_strong(unclaimed, PictureTexts::kRecording))
      recordTexts(points, caption, texts);
    cairo_surface_t* strip =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_RGB24, kPictureWidth, count, stride);
    cairo_surface_set_device_offset(strip, 0, -first);
    cairo_status_t status = drawOn(strip, points, caption, &texts);
    cairo_surface_flush(strip);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(strip);
    if (status == CAIRO_STATUS_SUCCESS && texts.state.load() == PictureTexts::kFailed) status = texts.failedStatus;
    cairo_surface_destroy(strip);
    if (status == CAIRO_STATUS_SUCCESS) return 0;
    int none = CAIRO_STATUS_SUCCESS;
    drawStatus.compare_exchange_strong(none, status);
    return 1;
  };
  static_assert(kPictureWidth <= kPngStripsMaxWidth);
  switch (writePngStrips(file, kPictureWidth, kPictureHeight, kStripMargin, start ? start->pngStrips : 0, drawRows,
                         start ? &start->pngMemory : nullptr)) {
    case kPngStripsWritten: return CAIRO_STATUS_SUCCESS;
    case kPngStripsMakeFailed: return static_cast<cairo_status_t>(drawStatus.load());
    case kPngStripsNoMemory: return CAIRO_STATUS_NO_MEMORY;
    default: return CAIRO_STATUS_WRITE_ERROR;
  }
}

// Draws into the open file in format, with what start made where given;
// returns the cairo status.
cairo_status_t drawInto(ReplacementFile& file, PictureFormat format, const PicturePoints& points,
                        const PictureCaption& caption, const PictureStart* start) {
  cairo_surface_t* surface = nullptr;
  switch (format) {
    case kPicturePng:
      return drawPng(file, points, caption, start);
    case kPictureSvg:
      surface = cairo_svg_surface_create_for_stream(writeToReplacement, &file, kPictureWidth, kPictureHeight);
      break;
    case kPicturePdf:
      surface = cairo_pdf_surface_create_for_stream(writeToReplacement, &file, kPictureWidth, kPictureHeight);
      break;
    case kPictureUnsupported:
      return CAIRO_STATUS_INVALID_FORMAT;
  }
  // cairo writes the numbers of an SVG or PDF through snprintf, most of
  // them as it finishes the surface, and compresses a PDF's streams then;
  // the scopes have them formatted and compressed faster.
  PictureNumbersScope numbers;
  PictureDeflateScope deflate;
  cairo_status_t status = drawOn(surface, points, caption);
  // Finishing writes the rest of the SVG or PDF.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  return status;
}

}  // namespace

double nearPicture(double pixel) { return std::clamp(pixel, -1000.0, 3000.0); }

void framePicture(const PicturePoints& p, PictureFrame& frame) {
  frame.left = kLeft;
  frame.top = kTop;
  frame.right = kRight;
  frame.bottom = kBottom;
  const double a = p.a, span = static_cast<double>(p.b) - p.a;
  const double margin = span > 0 ? span * kInnerMargin / kPictureColumns : std::max(1.0, std::fabs(a));
  frame.xMin = a - margin;
  frame.xMax = static_cast<double>(p.b) + margin;

  double low = 0, high = 0;
  valueRange(p, low, high);
  // The rectangles stand on y = 0: it is in view unless every value lies
  // farther from it than four times their spread, where it would squash
  // the graph into a line.
  const double spread = high - low;
  const bool farFromZero = (low > 0 && low > 4 * spread) || (high < 0 && -high > 4 * spread);
  if (spread == 0 || !farFromZero) {
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
  }
  if (high == low) {
    low -= 1;
    high += 1;
  }
  const double pad = (high - low) * 0.06;
  frame.yMin = low - pad;
  frame.yMax = high + pad;
}

double pictureX(const PictureFrame& f, double x) {
  return f.left + (x - f.xMin) / (f.xMax - f.xMin) * (f.right - f.left);
}

double pictureY(const PictureFrame& f, double y) {
  return f.bottom - (y - f.yMin) / (f.yMax - f.yMin) * (f.bottom - f.top);
}

void startPicture(PictureFormat format, PictureStart& start) {
  start.format = format;
  // The texts of every size the picture uses, drawn once on a surface of
  // the picture's kind: cairo keeps the font and its glyphs, as images for
  // a PNG and as outlines for an SVG or PDF, for the rest of the process.
  // The SVG or PDF is finished into nothing, so that what writing one
  // needs the first time (its glyphs' outlines from the font, the PDF's
  // font subsetting and compression) is ready too.
  // An image draws only the glyphs that fall on it, and makes the images
  // of only those: its scratch holds every line of text whole (without,
  // the strips of the picture made glyph images, hinting them through
  // FreeType, in the caption's strips on the pool's threads).
  cairo_write_func_t discard = [](void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; };
  cairo_surface_t* scratch =
      format == kPictureSvg   ? cairo_svg_surface_create_for_stream(discard, nullptr, 1, 1)
      : format == kPicturePdf ? cairo_pdf_surface_create_for_stream(discard, nullptr, 1, 1)
                              : cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2048, 32);
  PictureNumbersScope numbers;
  PictureDeflateScope deflate;
  cairo_t* cr = cairo_create(scratch);
  // The letters the picture's texts are made of: those of its fixed texts
  // and of numbers in the report's format, and for the title those of a
  // function's text too. Any other letter (of the number of parts as
  // typed, say) is made when it is first drawn. Against every printable
  // letter in both sizes, this made the start of a PNG 1.5 ms shorter (4.8
  // to 5.0 ms against 6.3 to 6.6, timers around it, 15 cores), time it
  // takes from the run's threads beside it.
  constexpr const char* kTextLetters = " %'()+-.0123456789:=DEIMPRabcdefgilmnoprstuvx";
  constexpr const char* kTitleLetters = " ()*+-./0123456789=I^abcdefgilnoprstx";
  for (bool title : {false, true}) {
    const double size = title ? kTitleSize : kTextSize;
    setFont(cr, size);
    cairo_move_to(cr, 0, size);
    cairo_show_text(cr, title ? kTitleLetters : kTextLetters);
  }
  cairo_destroy(cr);
  cairo_surface_finish(scratch);
  cairo_surface_destroy(scratch);
  // Without the memory the PNG is written all the same, in memory of its
  // own.
  if (format == kPicturePng)
    preparePngStrips(start.pngMemory, kPictureWidth, kPictureHeight, kStripMargin, start.pngStrips);
}

void endPictureStart(PictureStart& start) { releasePngStrips(start.pngMemory); }

int writePicture(const char* file, const PicturePoints& points, const PictureCaption& caption, char* reason,
                 const PictureStart* start) {
  const PictureFormat format = pictureFormatOf(file);
  if (format == kPictureUnsupported) {
    std::snprintf(reason, kPictureReasonSize, "formato non supportato (si usa .svg, .png o .pdf)");
    return 1;
  }
  ReplacementFile replacement;
  if (openReplacement(file, replacement, reason)) return 1;
  const cairo_status_t status = drawInto(replacement, format, points, caption, start);
  if (status != CAIRO_STATUS_SUCCESS) {
    if (replacement.error)
      writeFileReason(replacement.error, reason);
    else
      std::snprintf(reason, kPictureReasonSize, "errore nel disegno (%s)", cairo_status_to_string(status));
    abandonReplacement(replacement);
    return 1;
  }
  return finishReplacement(replacement, reason);
}
