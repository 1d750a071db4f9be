#pragma once

#include <cairo.h>

#include "picture/convergence_frame.h"
#include "picture/convergence_series.h"
#include "picture/convergence_table.h"

// The drawing of a table's picture with cairo, kPictureWidth by
// kPictureHeight (picture_frame.h): the number of parts along a logarithmic
// axis; along the other the results of each rule or, with a theoretical
// value other than 0, their absolute percentage errors on a logarithmic
// axis; each row a mark on each rule's line, the lines joining them by
// number of parts; with the comparison, the float arithmetic's lines
// dashed in the same colours, their marks hollow. Under the plot the
// legend, the notes on rows left out of a line, and the last row's results
// as the picture of its run tells them.

// Where the plot area of a table's picture stands, but for its bottom,
// which leaves room for the lines under it.
constexpr double kConvergenceLeft = 150, kConvergenceTop = 64, kConvergenceRight = 1170;
constexpr double kConvergenceLowestBottom = 560;

// The marks of the rows: a triangle pointing up for per Eccesso, one
// pointing down for per Difetto, a disc for Medio, this far from the
// centre to the tip.
constexpr double kRowMarkSize = 5;

void drawConvergence(cairo_t* cr, const ConvergenceTable& table, cairo_font_face_t* font);

// Where the picture of table puts its lines, and the lines: the plot area
// leaves room under it for the legend and the caption's lines.
void frameConvergencePicture(const ConvergenceTable& table, ConvergenceLines& lines, ConvergenceFrame& frame);
