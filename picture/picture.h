#pragma once

#include "picture/picture_format.h"
#include "picture/picture_points.h"
#include "picture/png_strips.h"

// The picture of an integration run: the graph of f from the run's points,
// the rectangles of both sums, axes, a and b, a title and a caption, written
// as SVG, PNG or PDF.

// Pixel columns between a and b: what the run's PicturePoints are started
// with, one column a pixel in the PNG.
constexpr int kPictureColumns = 1000;

// What the caption tells, as the report printed it. Texts are code page 437,
// as the console's.
struct PictureCaption {
  const char* funzione = "";  // the expression text, lung characters, no terminator
  int lung = 0;
  float a = 0, b = 0;
  const char* parts = "";  // the number of parts as typed (NUL-terminated)
  float h = 0;
  float eccesso = 0, difetto = 0, medio = 0;
  bool hasTheoretical = false;
  float intT = 0;
  bool errorDefined = false;  // false for a theoretical value of 0
  float error = 0;
  // The same sums in float arithmetic (--confronto), shown beside each
  // result: its sums, its error and the abscissae its walk took.
  bool hasComparison = false;
  float comparisonEccesso = 0, comparisonDifetto = 0, comparisonMedio = 0;
  float comparisonError = 0;
  long long comparisonAbscissae = 0;
};

constexpr int kPictureReasonSize = 160;

// What a picture needs before any of the run's points: the font loaded and
// its glyphs drawn once and, for a PNG, the memory its strips are drawn and
// compressed in made and touched. The first picture of a process would pay
// for these (a few milliseconds, more than the drawing and the writing on
// many cores), so the run has them made on another thread while it
// evaluates. Nothing in it depends on the run.
struct PictureStart {
  PictureFormat format = kPictureUnsupported;
  // The strips the PNG is drawn and compressed in, one worker each; 0 for
  // as many as there are usable cores. The pixels are the same for any.
  int pngStrips = 0;
  PngStripsMemory pngMemory;  // for pngStrips strips
};

// Makes start for pictures in format. Safe on any thread, beside the run.
void startPicture(PictureFormat format, PictureStart& start);
// Releases what startPicture made.
void endPictureStart(PictureStart& start);

// Draws the picture and writes it to file, in the format of its extension:
// first to a new temporary file beside it, which is then renamed over file,
// so that file is either the whole new picture or left as it was. start,
// when given, is what startPicture made for that format. Returns 0 when
// written; else 1 with the reason, in Italian and code page 437, in reason
// (kPictureReasonSize bytes, NUL-terminated), and no temporary file left
// behind.
int writePicture(const char* file, const PicturePoints& points, const PictureCaption& caption,
                 char* reason, const PictureStart* start = nullptr);

// Where things fall in the picture, in pixels of the PNG (points of the SVG
// and PDF), y growing downwards.
struct PictureFrame {
  double left, top, right, bottom;  // the plot area
  double xMin, xMax;                // values at left and right
  double yMin, yMax;                // values at bottom and top
};

constexpr int kPictureWidth = 1200;
constexpr int kPictureHeight = 800;

// The plot area and the ranges it shows for these points: [a, b] with a
// margin, and a y range that holds every value that did not fail (and 0,
// unless the values lie far from it), never empty.
void framePicture(const PicturePoints& points, PictureFrame& frame);
double pictureX(const PictureFrame& frame, double x);
double pictureY(const PictureFrame& frame, double y);
// Coordinates handed to cairo stay near the picture: its fixed-point
// numbers overflow far beyond it, and a rectangle down to a y = 0 far out of
// view only needs to reach past the edge.
double nearPicture(double pixel);

// The colours, red, green, blue and opacity from 0 to 1.
struct PictureColour {
  double r, g, b, a;
};
constexpr PictureColour kBackgroundColour = {1, 1, 1, 1};
constexpr PictureColour kExcessColour = {0.93, 0.45, 0.05, 0.35};
constexpr PictureColour kDefectColour = {0.10, 0.40, 0.85, 0.35};
constexpr PictureColour kGraphColour = {0.05, 0.05, 0.05, 1};
constexpr PictureColour kFailedColour = {0.80, 0.0, 0.35, 1};
