#pragma once

#include "base/float_format.h"
#include "picture/picture_points.h"

// Where things fall in the picture of a run: its size, the plot area and
// the ranges of x and y it shows, the mapping of values to pixels, and the
// round values its axes are marked at.

constexpr int kPictureWidth = 1200;
constexpr int kPictureHeight = 800;

// Pixel columns between a and b: what the run's points are collected in,
// one column a pixel in the PNG.
constexpr int kPictureColumns = 1000;

// The plot area, in pixels, and [a, b] inside it with a margin of
// kInnerMargin on each side, kPictureColumns wide.
constexpr double kPlotLeft = 110, kPlotTop = 64, kPlotBottom = 580;
constexpr double kInnerMargin = 30;
constexpr double kPlotRight = kPlotLeft + 2 * kInnerMargin + kPictureColumns;

// Where things fall, in pixels of the PNG (points of the SVG and PDF), y
// growing downwards.
struct PictureFrame {
  double left, top, right, bottom;  // the plot area
  double xMin, xMax;                // values at left and right
  double yMin, yMax;                // values at bottom and top
};

// The plot area and the ranges it shows for these points: [a, b] with a
// margin, and a y range that holds every value that did not fail and the
// body of the curve (curveBodyRange), and 0 unless the values lie far from
// it, never empty.
void framePicture(const PicturePoints& points, PictureFrame& frame);
double pictureX(const PictureFrame& frame, double x);
double pictureY(const PictureFrame& frame, double y);
// Coordinates handed to cairo stay near the picture: its fixed-point
// numbers overflow far beyond it, and a rectangle down to a y = 0 far out of
// view only needs to reach past the edge.
double nearPicture(double pixel);

constexpr int kMaxTicks = 32;

// Round values along an axis and their labels.
struct Ticks {
  int count = 0;
  double value[kMaxTicks];
  char label[kMaxTicks][kFloatTextSize];
  bool labelled = false;  // the labels are drawn
};

// Values 1, 2 or 5 times a power of ten apart, about wanted of them, in
// [low, high]; labelled in the console's number format when every label is
// a float and no two neighbours read the same.
void makeTicks(double low, double high, int wanted, Ticks& ticks);
