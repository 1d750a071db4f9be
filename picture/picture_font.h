#pragma once

#include <cairo.h>

// The face the texts of a picture are drawn in: DejaVu Sans, read from its
// file (Debian's fonts-dejavu-core) through FreeType, which is quicker
// than cairo's lookup of the name through fontconfig; where the file
// cannot be read, the face cairo finds by that name.
//
// A new reference, which the caller destroys with cairo_font_face_destroy;
// what FreeType holds for it goes with the face's last reference.
cairo_font_face_t* makePictureFont();
