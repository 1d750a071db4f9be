#pragma once

#include <cairo.h>

#include "picture/replacement_file.h"

// An image written as a PNG through libpng: RGB, 8 bits a channel, its
// rows unfiltered (a picture of flat colours and thin lines compresses as
// well without the filters, whose choice row by row takes longer than the
// compression itself), deflated at zlib's level 3: the levels up to 3 share
// zlib's quick way of matching, several times quicker than the default
// level's on a picture, and 3 finds the most matches of them.

// Writes image, a flushed CAIRO_FORMAT_RGB24 surface, to file. Returns
// CAIRO_STATUS_SUCCESS, CAIRO_STATUS_WRITE_ERROR where writing to file
// failed (file.error tells why) or CAIRO_STATUS_NO_MEMORY.
cairo_status_t writePngFile(cairo_surface_t* image, ReplacementFile& file);
