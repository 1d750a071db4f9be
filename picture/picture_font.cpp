/*
 * Makes the face by opening a font file with FreeType, and hangs the FreeType objects on the cairo
 * face as user data, so that they are freed when cairo drops it. Any failure on the way gives
 * null, and the face is then asked for by name.
 */
#include "picture/picture_font.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr const char* kFontName = "DejaVu Sans";
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The FreeType objects behind one face, released with it.
struct FontFile {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

void releaseFontFile(void* data) {
  FontFile* file = static_cast<FontFile*>(data);
  // The face goes before the library it was opened from; either may still be null when opening
  // failed.
  if (file->face) FT_Done_Face(file->face);
  if (file->library) FT_Done_FreeType(file->library);
  delete file;
}

// cairo tells user data apart by the key's address, not its content.
const cairo_user_data_key_t kFontFileKey = {};

cairo_font_face_t* faceFromFile() {
  FontFile* file = new FontFile;
  if (FT_Init_FreeType(&file->library) != 0 || FT_New_Face(file->library, kFontFile, 0, &file->face) != 0) {
    releaseFontFile(file);
    return nullptr;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(file->face, 0);
  if (cairo_font_face_set_user_data(face, &kFontFileKey, file, releaseFontFile) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    releaseFontFile(file);
    return nullptr;
  }
  return face;
}

}  // namespace

cairo_font_face_t* makePictureFont() {
  if (cairo_font_face_t* face = faceFromFile()) return face;
  return cairo_toy_font_face_create(kFontName, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}
