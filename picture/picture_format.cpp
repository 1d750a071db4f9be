/*
 * Compares the name from its last dot on, ignoring case; a slash after that dot means it belongs
 * to a directory.
 */
#include "picture/picture_format.h"

#include <strings.h>

#include <cstring>

PictureFormat pictureFormatOf(const char* file) {
  const char* dot = std::strrchr(file, '.');
  if (!dot || std::strchr(dot, '/')) return kPictureUnsupported;
  if (strcasecmp(dot, ".svg") == 0) return kPictureSvg;
  if (strcasecmp(dot, ".png") == 0) return kPicturePng;
  if (strcasecmp(dot, ".pdf") == 0) return kPicturePdf;
  return kPictureUnsupported;
}
