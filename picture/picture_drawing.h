#pragma once

#include <cairo.h>

#include "picture/picture_points.h"
#include "picture/picture_texts.h"

// The drawing of a run's picture with cairo, kPictureWidth by kPictureHeight
// (picture_frame.h): the rectangles of both sums (or, past
// kEveryPointLimit points, their step outlines over the pixel columns),
// the axes, the graph of f (through the curve's samples too, where the
// points have them), a dot at each of the run's points where there are at
// most kMarkedPointLimit (picture_points.h), the marks of failed points, the frame with its
// ticks, the legend, the title and the caption.

// What the picture is drawn on: an image's pixels, on which the step
// outlines keep to pixel rows, or a vector surface (SVG, PDF), which leaves
// antialiasing to its viewer (picture_trace.h).
enum PictureSurface { kPixelSurface, kVectorSurface };

// Draws the whole picture on cr, its texts in font.
void drawPicture(cairo_t* cr, const PicturePoints& points, const PictureCaption& caption, cairo_font_face_t* font,
                 PictureSurface surface);
