#pragma once

#include "picture/picture_points.h"
#include "picture/picture_texts.h"

// The picture of an integration run, written as SVG, PNG or PDF: the graph
// of f from the run's points, the rectangles of both sums, axes, a and b, a
// title and a caption (picture_drawing.h).

constexpr int kPictureReasonSize = 160;

// Draws the picture and writes it to file, in the format of its extension:
// first to a new temporary file beside it, which is then renamed over file,
// so that file is either the whole new picture or left as it was. Returns 0
// when written; else 1 with the reason, in Italian and code page 437, in
// reason (kPictureReasonSize bytes, NUL-terminated), and no temporary file
// left behind.
int writePicture(const char* file, const PicturePoints& points, const PictureCaption& caption, char* reason);
