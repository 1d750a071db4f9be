#include "picture/picture_lettering.h"

#include <string>

#include "picture/picture_colours.h"

namespace {

constexpr double kTextSize = 13, kTitleSize = 19;

// The legend's row and the caption's lines, under the plot area.
constexpr double kLegendBaseline = kPlotBottom + 72;
constexpr double kCaptionTopLine = kPlotBottom + 108, kCaptionLineHeight = 23, kCaptionRightColumn = 620;
constexpr double kTitleBaseline = 38, kTitleRoom = kPictureWidth - kPlotLeft - 20;

void setColour(cairo_t* cr, const PictureColour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void setFont(cairo_t* cr, cairo_font_face_t* font, double size) {
  cairo_set_font_face(cr, font);
  cairo_set_font_size(cr, size);
}

double textWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

enum Align { kAlignLeft, kAlignCentre, kAlignRight };

// Draws text with its baseline at y; returns its width.
double drawText(cairo_t* cr, const std::string& text, double x, double y, Align align = kAlignLeft) {
  const double width = textWidth(cr, text);
  if (align == kAlignCentre) x -= width / 2;
  if (align == kAlignRight) x -= width;
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
  return width;
}

// The swatch of a sum in the legend: its rectangle's colour and outline.
void drawSwatch(cairo_t* cr, double x, double y, const PictureColour& colour) {
  cairo_rectangle(cr, x, y - 11, 22, 13);
  setColour(cr, colour);
  cairo_fill_preserve(cr);
  setColour(cr, outlineOf(colour));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

}  // namespace

void addCross(cairo_t* cr, double x, double y, double size) {
  cairo_move_to(cr, x - size, y - size);
  cairo_line_to(cr, x + size, y + size);
  cairo_move_to(cr, x - size, y + size);
  cairo_line_to(cr, x + size, y - size);
}

void drawTickLabels(cairo_t* cr, cairo_font_face_t* font, const PictureFrame& frame, const Ticks& xTicks,
                    const Ticks& yTicks, const PicturePoints& p) {
  setFont(cr, font, kTextSize);
  setColour(cr, kFrameColour);
  if (xTicks.labelled)
    for (int k = 0; k < xTicks.count; ++k)
      drawText(cr, xTicks.label[k], pictureX(frame, xTicks.value[k]), frame.bottom + 19, kAlignCentre);
  if (yTicks.labelled)
    for (int k = 0; k < yTicks.count; ++k)
      drawText(cr, yTicks.label[k], frame.left - 8, pictureY(frame, yTicks.value[k]) + 4, kAlignRight);
  setColour(cr, kLabelColour);
  drawText(cr, boundText("a", p.a), pictureX(frame, p.a), frame.bottom + 38, kAlignCentre);
  drawText(cr, boundText("b", p.b), pictureX(frame, p.b), frame.bottom + 38, kAlignCentre);
}

void drawLegend(cairo_t* cr, cairo_font_face_t* font, const PicturePoints& p) {
  setFont(cr, font, kTextSize);
  const double y = kLegendBaseline;
  double x = kPlotLeft;  // where the next swatch goes
  auto label = [&](const char* text) {
    setColour(cr, kLabelColour);
    x += 30 + drawText(cr, text, x + 30, y) + 26;
  };
  drawSwatch(cr, x, y, kExcessColour);
  label(kExcessLabel);
  drawSwatch(cr, x, y, kDefectColour);
  label(kDefectLabel);
  drawSwatch(cr, x, y, kExcessColour);
  drawSwatch(cr, x, y, kDefectColour);
  label(kBothLabel);

  setColour(cr, kGraphColour);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, x, y - 4);
  cairo_line_to(cr, x + 22, y - 4);
  cairo_stroke(cr);
  label(kGraphLabel);

  if (p.failedCount > 0) {
    setColour(cr, kFailedColour);
    cairo_set_line_width(cr, 2);
    addCross(cr, x + 11, y - 4, 5);
    cairo_stroke(cr);
    label(kFailedLabel);
  }
}

void drawTitle(cairo_t* cr, cairo_font_face_t* font, const PictureCaption& caption) {
  const std::string title = titleText(caption);
  setFont(cr, font, kTitleSize);
  const double width = textWidth(cr, title);
  if (width > kTitleRoom) setFont(cr, font, kTitleSize * kTitleRoom / width);
  setColour(cr, kCaptionColour);
  drawText(cr, title, kPlotLeft, kTitleBaseline);
}

void drawCaption(cairo_t* cr, cairo_font_face_t* font, const PictureCaption& caption, const PicturePoints& p) {
  const CaptionTexts texts = captionTexts(caption, p.count, p.failedCount);
  setFont(cr, font, kTextSize);
  setColour(cr, kCaptionColour);
  for (int k = 0; k < kCaptionLeftLines; ++k)
    drawText(cr, texts.left[k], kPlotLeft, kCaptionTopLine + k * kCaptionLineHeight);
  for (int k = 0; k < kCaptionRightLines; ++k)
    if (!texts.right[k].empty())
      drawText(cr, texts.right[k], kCaptionRightColumn, kCaptionTopLine + k * kCaptionLineHeight);
}
