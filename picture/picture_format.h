#pragma once

// The formats a picture of a run is written in, told by its file's name.

enum PictureFormat { kPictureUnsupported = 0, kPictureSvg, kPicturePng, kPicturePdf };

// The format that a file name's extension asks for (".svg", ".png", ".pdf",
// in any case), or kPictureUnsupported.
PictureFormat pictureFormatOf(const char* file);
