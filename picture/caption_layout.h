#pragma once

#include <cairo.h>

#include "picture/picture_texts.h"

// Where the two columns of a caption stand, from the measured widths of
// their texts, so that no text runs into the other column or past the
// picture's edge, for the longest texts the report prints ("non
// rappresentabile", the float arithmetic's figures beside the run's, a
// number of parts typed with 49 characters).

constexpr double kCaptionTextSize = 13;
constexpr double kCaptionGap = 36;  // at least, between the columns

struct CaptionLayout {
  double size = kCaptionTextSize;  // of every line
  double leftX = 0, rightX = 0;    // where each column starts
};

// The layout of texts between left and right: the right column at
// usualRightX where the widths leave it room, else as near to it as they
// do; the size made smaller where both columns at kCaptionTextSize are
// wider than the room.
CaptionLayout layOutCaption(cairo_t* cr, cairo_font_face_t* font, const CaptionTexts& texts, double left, double right,
                            double usualRightX);

// The width of the widest text of each column at the layout's size.
void captionColumnWidths(cairo_t* cr, cairo_font_face_t* font, const CaptionTexts& texts, double size,
                         double& leftWidth, double& rightWidth);
