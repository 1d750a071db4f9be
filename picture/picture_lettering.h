#pragma once

#include <cairo.h>

#include "picture/picture_frame.h"
#include "picture/picture_points.h"
#include "picture/picture_texts.h"

// Where the texts of a run's picture stand and how they look: each drawn
// with cairo in one face, in two sizes (the title's, and one for every
// other text: each size is a font of its own in an SVG, whose glyphs'
// outlines it holds once for each).

// The labels of the ticks under the plot area and left of it, and a and b
// under those, each moved inwards where it would run past the picture's
// edge.
void drawTickLabels(cairo_t* cr, cairo_font_face_t* font, const PictureFrame& frame, const Ticks& xTicks,
                    const Ticks& yTicks, const PicturePoints& points);

// A swatch of each sum's colour and of both laid over each other, the line
// of the graph (with a dot where the run's points are marked) and, where a
// point failed, its cross, each with its label, in a row under the plot
// area, made smaller where it would not fit the width.
void drawLegend(cairo_t* cr, cairo_font_face_t* font, const PicturePoints& points);

// The title above the plot area, made smaller where a long function or long
// bounds would not fit the width.
void drawTitle(cairo_t* cr, cairo_font_face_t* font, const PictureCaption& caption);

// The caption under the legend, in its two columns (caption_layout.h).
void drawCaption(cairo_t* cr, cairo_font_face_t* font, const PictureCaption& caption, const PicturePoints& points);

// The two columns of a caption's texts, their first lines at top and the
// others lineHeight apart, laid out from left to the picture's right
// margin.
void drawCaptionTexts(cairo_t* cr, cairo_font_face_t* font, const CaptionTexts& texts, double left, double top,
                      double lineHeight);

// No text comes nearer than this to the picture's left and right edges.
constexpr double kEdgeMargin = 8;

// The cross that marks a failed point, centred at (x, y), added to the path.
void addCross(cairo_t* cr, double x, double y, double size);
