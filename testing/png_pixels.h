#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

// A PNG file read back for a test, its pixels by position: what a viewer
// shows where a picture's frame says something is drawn. Header only, for the
// tests that link cairo.

struct Rgb {
  double r, g, b;
};

class PngPixels {
 public:
  explicit PngPixels(const std::string& file) : surface_(cairo_image_surface_create_from_png(file.c_str())) {}
  ~PngPixels() { cairo_surface_destroy(surface_); }
  PngPixels(const PngPixels&) = delete;
  PngPixels& operator=(const PngPixels&) = delete;

  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }

  // The pixel at column x of row y as 0x00RRGGBB.
  std::uint32_t pixel(int x, int y) const {
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff;
  }

  // The pixel that holds the point (x, y) of the picture, its channels from 0 to 1.
  Rgb at(double x, double y) const {
    const std::uint32_t p = pixel(static_cast<int>(x), static_cast<int>(y));
    return {((p >> 16) & 255) / 255.0, ((p >> 8) & 255) / 255.0, (p & 255) / 255.0};
  }

 private:
  cairo_surface_t* surface_;
};
