#pragma once

#include "picture/convergence_table.h"
#include "picture/picture_points.h"
#include "picture/picture_texts.h"

// The pictures of the program, written as SVG, PNG or PDF: the picture of
// an integration run, with the graph of f from the run's points, the
// rectangles of both sums, axes, a and b, a title and a caption
// (picture_drawing.h); and the picture of a table of runs, with how the
// results or their errors change with the number of parts
// (convergence_drawing.h).
//
// An SVG or PNG is kPictureWidth by kPictureHeight (picture_frame.h); a PDF
// is an A4 page in landscape, the picture scaled to fit it, its title in
// the document's metadata.

constexpr int kPictureReasonSize = 160;

// The A4 page in landscape, in PDF points.
constexpr double kPdfPageWidth = 841.89, kPdfPageHeight = 595.28;

// Draws the picture of a run and writes it to file, in the format of its
// extension: first to a file of no name (or a temporary name) beside it,
// which then takes file's name (picture/replacement_file.h), so that file
// is either the whole new picture or left as it was. Returns 0 when
// written; else 1 with the reason, in Italian and code page 437, in reason
// (kPictureReasonSize bytes, NUL-terminated), and no temporary file left
// behind.
int writePicture(const char* file, const PicturePoints& points, const PictureCaption& caption, char* reason);

// The same for the picture of a table.
int writeConvergencePicture(const char* file, const ConvergenceTable& table, char* reason);
