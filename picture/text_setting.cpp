#include "picture/text_setting.h"

void setFont(cairo_t* cr, cairo_font_face_t* font, double size) {
  cairo_set_font_face(cr, font);
  cairo_set_font_size(cr, size);
}

double textWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

double drawText(cairo_t* cr, const std::string& text, double x, double y, Align align) {
  const double width = textWidth(cr, text);
  if (align == kAlignCentre) x -= width / 2;
  if (align == kAlignRight) x -= width;
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
  return width;
}

double sizeToFit(cairo_t* cr, cairo_font_face_t* font, const std::string& text, double size, double room) {
  // Widths grow nearly in proportion to the size, not exactly (glyphs are
  // hinted at each size): a few rounds of scaling settle it.
  for (int round = 0; round < 4; ++round) {
    setFont(cr, font, size);
    const double width = textWidth(cr, text);
    if (width <= room) break;
    size *= room / width * 0.995;
  }
  return size;
}

std::string cutToFit(cairo_t* cr, const std::string& text, double room) {
  if (textWidth(cr, text) <= room) return text;
  const std::string ellipsis = "\u2026";
  std::string kept = text;
  while (!kept.empty()) {
    // Back over one UTF-8 character: its continuation bytes, then its lead.
    while (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80) kept.pop_back();
    if (!kept.empty()) kept.pop_back();
    if (textWidth(cr, kept + ellipsis) <= room) break;
  }
  return kept + ellipsis;
}
