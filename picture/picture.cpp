#include "picture/picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "picture/convergence_drawing.h"
#include "picture/convergence_texts.h"
#include "picture/picture_drawing.h"
#include "picture/picture_font.h"
#include "picture/picture_format.h"
#include "picture/picture_frame.h"
#include "picture/png_file.h"
#include "picture/replacement_file.h"

static_assert(kPictureReasonSize == kReasonSize);

namespace {

cairo_status_t writeToReplacement(void* closure, const unsigned char* data, unsigned int length) {
  return writeReplacement(*static_cast<ReplacementFile*>(closure), data, length) ? CAIRO_STATUS_WRITE_ERROR
                                                                                : CAIRO_STATUS_SUCCESS;
}

// What a picture file shows: the drawing on kPictureWidth by kPictureHeight,
// its texts in the face it is given, and the title of a PDF's document.
struct Drawing {
  std::function<void(cairo_t*, cairo_font_face_t*, PictureSurface)> draw;
  std::string title;  // UTF-8
};

// Where the picture stands on a page: scaled by scale, then moved by
// (left, top).
struct Placement {
  double scale = 1, left = 0, top = 0;
};

// The picture scaled to fit the PDF's page and centred on it.
Placement onPdfPage() {
  Placement p;
  p.scale = std::min(kPdfPageWidth / kPictureWidth, kPdfPageHeight / kPictureHeight);
  p.left = (kPdfPageWidth - p.scale * kPictureWidth) / 2;
  p.top = (kPdfPageHeight - p.scale * kPictureHeight) / 2;
  return p;
}

// The picture drawn on surface; the drawing's status.
cairo_status_t drawOn(cairo_surface_t* surface, PictureSurface kind, const Drawing& drawing,
                      const Placement& placement = {}) {
  cairo_font_face_t* font = makePictureFont();
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, placement.left, placement.top);
  cairo_scale(cr, placement.scale, placement.scale);
  drawing.draw(cr, font, kind);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_font_face_destroy(font);
  return status;
}

cairo_status_t writePng(ReplacementFile& file, const Drawing& drawing) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPictureWidth, kPictureHeight);
  cairo_status_t status = drawOn(image, kPixelSurface, drawing);
  cairo_surface_flush(image);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(image);
  if (status == CAIRO_STATUS_SUCCESS) status = writePngFile(image, file);
  cairo_surface_destroy(image);
  return status;
}

// An SVG or PDF: cairo writes most of it as the surface is finished.
cairo_status_t writeVector(cairo_surface_t* surface, const Drawing& drawing, const Placement& placement = {}) {
  cairo_status_t status = drawOn(surface, kVectorSurface, drawing, placement);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  return status;
}

// A PDF for paper: an A4 page in landscape, the picture fitted to it, the
// title in the document's metadata, where a reader shows it.
cairo_status_t writePdf(ReplacementFile& file, const Drawing& drawing) {
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(writeToReplacement, &file, kPdfPageWidth, kPdfPageHeight);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, drawing.title.c_str());
  return writeVector(surface, drawing, onPdfPage());
}

cairo_status_t writeInFormat(ReplacementFile& file, PictureFormat format, const Drawing& drawing) {
  switch (format) {
    case kPicturePng:
      return writePng(file, drawing);
    case kPictureSvg:
      return writeVector(cairo_svg_surface_create_for_stream(writeToReplacement, &file, kPictureWidth, kPictureHeight),
                         drawing);
    case kPicturePdf:
      return writePdf(file, drawing);
    case kPictureUnsupported:
      break;
  }
  return CAIRO_STATUS_INVALID_FORMAT;
}

int writeDrawing(const char* file, const Drawing& drawing, char* reason) {
  const PictureFormat format = pictureFormatOf(file);
  if (format == kPictureUnsupported) {
    std::snprintf(reason, kPictureReasonSize, "formato non supportato (si usa .svg, .png o .pdf)");
    return 1;
  }
  ReplacementFile replacement;
  if (openReplacement(file, replacement, reason)) return 1;
  const cairo_status_t status = writeInFormat(replacement, format, drawing);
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

}  // namespace

int writePicture(const char* file, const PicturePoints& points, const PictureCaption& caption, char* reason) {
  const Drawing drawing = {[&](cairo_t* cr, cairo_font_face_t* font, PictureSurface kind) {
                             drawPicture(cr, points, caption, font, kind);
                           },
                           documentTitle(caption)};
  return writeDrawing(file, drawing, reason);
}

int writeConvergencePicture(const char* file, const ConvergenceTable& table, char* reason) {
  const Drawing drawing = {[&](cairo_t* cr, cairo_font_face_t* font, PictureSurface) {
                             drawConvergence(cr, table, font);
                           },
                           convergenceDocumentTitle(table)};
  return writeDrawing(file, drawing, reason);
}
