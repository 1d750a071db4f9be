#include "picture/png_file.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kPngLevel = 3;

// libpng fails by a jump back into writeRows, which leaves the write
// callback's failure behind in the file's error; no message is printed.
[[noreturn]] void jumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

void writeToFile(png_structp png, png_bytep data, png_size_t length) {
  ReplacementFile& file = *static_cast<ReplacementFile*>(png_get_io_ptr(png));
  if (writeReplacement(file, data, static_cast<unsigned>(length))) png_error(png, "write");
}

void flushNothing(png_structp) {}

// Row y of image as the PNG holds it: R, G, B of each pixel, from cairo's
// native 32-bit words 0x00RRGGBB.
void rgbRow(cairo_surface_t* image, int y, unsigned char* out) {
  const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
  const int width = cairo_image_surface_get_width(image);
  for (int x = 0; x < width; ++x) {
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 4 * x, 4);
    out[3 * x] = static_cast<unsigned char>(pixel >> 16);
    out[3 * x + 1] = static_cast<unsigned char>(pixel >> 8);
    out[3 * x + 2] = static_cast<unsigned char>(pixel);
  }
}

// The writing itself, where libpng may jump back to: it holds nothing that
// a jump would leave undestroyed. False when libpng failed.
bool writeRows(png_structp png, png_infop info, cairo_surface_t* image, unsigned char* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int height = cairo_image_surface_get_height(image);
  png_set_IHDR(png, info, cairo_image_surface_get_width(image), height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, kPngLevel);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    rgbRow(image, y, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

cairo_status_t writePngFile(cairo_surface_t* image, ReplacementFile& file) {
  std::vector<unsigned char> row(3 * static_cast<std::size_t>(cairo_image_surface_get_width(image)));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, ignoreWarning);
  if (!png) return CAIRO_STATUS_NO_MEMORY;
  png_infop info = png_create_info_struct(png);
  bool written = false;
  if (info) {
    png_set_write_fn(png, &file, writeToFile, flushNothing);
    written = writeRows(png, info, image, row.data());
  }
  png_destroy_write_struct(&png, &info);
  if (written) return CAIRO_STATUS_SUCCESS;
  return file.error ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_NO_MEMORY;
}
