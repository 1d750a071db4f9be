#include "picture/picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <cstdio>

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

// The picture drawn on surface; the drawing's status.
cairo_status_t drawOn(cairo_surface_t* surface, PictureSurface kind, const PicturePoints& points,
                      const PictureCaption& caption) {
  cairo_font_face_t* font = makePictureFont();
  cairo_t* cr = cairo_create(surface);
  drawPicture(cr, points, caption, font, kind);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_font_face_destroy(font);
  return status;
}

cairo_status_t writePng(ReplacementFile& file, const PicturePoints& points, const PictureCaption& caption) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPictureWidth, kPictureHeight);
  cairo_status_t status = drawOn(image, kPixelSurface, points, caption);
  cairo_surface_flush(image);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(image);
  if (status == CAIRO_STATUS_SUCCESS) status = writePngFile(image, file);
  cairo_surface_destroy(image);
  return status;
}

// An SVG or PDF: cairo writes most of it as the surface is finished.
cairo_status_t writeVector(cairo_surface_t* surface, const PicturePoints& points, const PictureCaption& caption) {
  cairo_status_t status = drawOn(surface, kVectorSurface, points, caption);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  return status;
}

cairo_status_t writeInFormat(ReplacementFile& file, PictureFormat format, const PicturePoints& points,
                             const PictureCaption& caption) {
  switch (format) {
    case kPicturePng:
      return writePng(file, points, caption);
    case kPictureSvg:
      return writeVector(cairo_svg_surface_create_for_stream(writeToReplacement, &file, kPictureWidth, kPictureHeight),
                         points, caption);
    case kPicturePdf:
      return writeVector(cairo_pdf_surface_create_for_stream(writeToReplacement, &file, kPictureWidth, kPictureHeight),
                         points, caption);
    case kPictureUnsupported:
      break;
  }
  return CAIRO_STATUS_INVALID_FORMAT;
}

}  // namespace

int writePicture(const char* file, const PicturePoints& points, const PictureCaption& caption, char* reason) {
  const PictureFormat format = pictureFormatOf(file);
  if (format == kPictureUnsupported) {
    std::snprintf(reason, kPictureReasonSize, "formato non supportato (si usa .svg, .png o .pdf)");
    return 1;
  }
  ReplacementFile replacement;
  if (openReplacement(file, replacement, reason)) return 1;
  const cairo_status_t status = writeInFormat(replacement, format, points, caption);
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
