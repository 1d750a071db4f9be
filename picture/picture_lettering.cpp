/*
 * Sets the texts around the plot: tick labels, legend, title and caption. Each drawing function
 * sets the font and colour it needs on cr before it draws, so none relies on what the one before
 * left there. Texts that could be too wide are measured first, and then either moved inwards (tick
 * labels and bounds) or set smaller (legend and title). Positions derive from the plot area's
 * constants in picture_frame.h, so the rows move along with it.
 */
#include "picture/picture_lettering.h"

#include <algorithm>
#include <numbers>
#include <string>

#include "picture/caption_layout.h"
#include "picture/picture_colours.h"
#include "picture/text_setting.h"

namespace {

constexpr double kTextSize = 13, kTitleSize = 19;

// The legend's row and the caption's lines, under the plot area.
constexpr double kLegendBaseline = kPlotBottom + 72;
constexpr double kCaptionTopLine = kPlotBottom + 108, kCaptionLineHeight = 23, kCaptionRightColumn = 620;
// The room for the title is 1200 - 110 - 20 = 1070 pixels.
constexpr double kTitleBaseline = 38, kTitleRoom = kPictureWidth - kPlotLeft - 20;

void setColour(cairo_t* cr, const PictureColour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The swatch of a sum in the legend: its rectangle's colour and outline.
void drawSwatch(cairo_t* cr, double x, double y, const PictureColour& colour) {
  cairo_rectangle(cr, x, y - 11, 22, 13);
  setColour(cr, colour);
  cairo_fill_preserve(cr);
  setColour(cr, outlineOf(colour));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A label centred under x, moved inwards where it would run past an edge.
void drawCentredWithin(cairo_t* cr, const std::string& text, double x, double y) {
  // The width is measured in the font set on cr, so setFont comes first. A label 100 wide centred
  // at x = 1180 would start at 1130 and end past the edge; it starts at 1200 - 8 - 100 = 1092
  // instead. The clamp needs a label no wider than 1184, or its limits would cross.
  const double width = textWidth(cr, text);
  const double start = std::clamp(x - width / 2, kEdgeMargin, kPictureWidth - kEdgeMargin - width);
  drawText(cr, text, start, y);
}

// What the legend shows, left to right.
enum LegendMark { kExcessSwatch, kDefectSwatch, kBothSwatches, kGraphLine, kFailedCross };

struct LegendItem {
  LegendMark mark;
  const char* label;
};

constexpr double kMarkWidth = 22, kMarkGap = 8, kItemGap = 26;

// Here y is the baseline of the label beside the mark; the line and the cross are centred 4 pixels
// above it, near the middle of the letters.
void drawLegendMark(cairo_t* cr, LegendMark mark, double x, double y, bool withDot) {
  switch (mark) {
    case kExcessSwatch:
      drawSwatch(cr, x, y, kExcessColour);
      break;
    case kDefectSwatch:
      drawSwatch(cr, x, y, kDefectColour);
      break;
    case kBothSwatches:
      // The same order as in the plot, excess first and defect over it, so that the translucent
      // colours blend alike.
      drawSwatch(cr, x, y, kExcessColour);
      drawSwatch(cr, x, y, kDefectColour);
      break;
    case kGraphLine:
      setColour(cr, kGraphColour);
      cairo_set_line_width(cr, 2);
      cairo_move_to(cr, x, y - 4);
      cairo_line_to(cr, x + kMarkWidth, y - 4);
      cairo_stroke(cr);
      if (withDot) {
        // The stroke has emptied the path, so the arc starts on its own, with no line leading to
        // it.
        cairo_arc(cr, x + kMarkWidth / 2, y - 4, kRunPointRadius + 0.5, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
      }
      break;
    case kFailedCross:
      setColour(cr, kFailedColour);
      cairo_set_line_width(cr, 2);
      addCross(cr, x + kMarkWidth / 2, y - 4, 5);
      cairo_stroke(cr);
      break;
  }
}

}  // namespace

// Only adds to the path: the caller sets colour and width and strokes, which lets many crosses
// share one stroke.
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
  // Without distinct labels the ticks stand bare, as drawFrameAndTicks draws them either way.
  if (xTicks.labelled)
    for (int k = 0; k < xTicks.count; ++k)
      drawCentredWithin(cr, xTicks.label[k], pictureX(frame, xTicks.value[k]), frame.bottom + 19);
  if (yTicks.labelled)
    for (int k = 0; k < yTicks.count; ++k)
      drawText(cr, yTicks.label[k], frame.left - 8, pictureY(frame, yTicks.value[k]) + 4, kAlignRight);
  setColour(cr, kLabelColour);
  // The bounds have a row of their own, 19 pixels below the tick labels, so a tick near a or b
  // does not collide with them.
  drawCentredWithin(cr, boundText("a", p.a), pictureX(frame, p.a), frame.bottom + 38);
  drawCentredWithin(cr, boundText("b", p.b), pictureX(frame, p.b), frame.bottom + 38);
}

void drawLegend(cairo_t* cr, cairo_font_face_t* font, const PicturePoints& p) {
  const bool dots = marksEveryPoint(p);
  LegendItem items[5] = {{kExcessSwatch, kExcessLabel},
                         {kDefectSwatch, kDefectLabel},
                         {kBothSwatches, kBothLabel},
                         {kGraphLine, dots ? kGraphAndPointsLabel : kGraphLabel}};
  // The fifth item is filled in only when a point failed; every loop below stops at count.
  int count = 4;
  if (p.failedCount > 0) items[count++] = {kFailedCross, kFailedLabel};
  // One row from the plot's left edge to the picture's right margin: the
  // labels made smaller where at their size they would not fit.
  std::string row;
  for (int k = 0; k < count; ++k) row += items[k].label;
  // The marks and gaps keep their size and only the labels shrink. Four items take 4 * 30 + 3 * 26
  // = 198 pixels, which leaves 1200 - 8 - 110 - 198 = 884 for the labels; with the cross it is 254
  // and 828.
  const double marks = count * (kMarkWidth + kMarkGap) + (count - 1) * kItemGap;
  const double room = kPictureWidth - kEdgeMargin - kPlotLeft - marks;
  setFont(cr, font, sizeToFit(cr, font, row, kTextSize, room));
  const double y = kLegendBaseline;
  double x = kPlotLeft;  // where the next mark goes
  for (int k = 0; k < count; ++k) {
    drawLegendMark(cr, items[k].mark, x, y, dots);
    // Drawing the mark left its own colour on cr, so the label's is set again for each item.
    setColour(cr, kLabelColour);
    // What drawText returns is used as the label's width, so the next mark follows the label as
    // drawn, at whatever size was chosen.
    x += kMarkWidth + kMarkGap + drawText(cr, items[k].label, x + kMarkWidth + kMarkGap, y) + kItemGap;
  }
}

void drawTitle(cairo_t* cr, cairo_font_face_t* font, const PictureCaption& caption) {
  const std::string title = titleText(caption);
  setFont(cr, font, sizeToFit(cr, font, title, kTitleSize, kTitleRoom));
  setColour(cr, kCaptionColour);
  drawText(cr, title, kPlotLeft, kTitleBaseline);
}

void drawCaptionTexts(cairo_t* cr, cairo_font_face_t* font, const CaptionTexts& texts, double left, double top,
                      double lineHeight) {
  // The right column is asked for at the same distance from left wherever the caption stands: 620
  // when left is 110, 510 further on in general.
  const CaptionLayout layout =
      layOutCaption(cr, font, texts, left, kPictureWidth - kEdgeMargin, left + kCaptionRightColumn - kPlotLeft);
  setFont(cr, font, layout.size);
  setColour(cr, kCaptionColour);
  for (int k = 0; k < kCaptionLeftLines; ++k) drawText(cr, texts.left[k], layout.leftX, top + k * lineHeight);
  // An empty text on the right is skipped but keeps its row, since the height comes from k, so the
  // rows of both columns stay level.
  for (int k = 0; k < kCaptionRightLines; ++k)
    if (!texts.right[k].empty()) drawText(cr, texts.right[k], layout.rightX, top + k * lineHeight);
}

void drawCaption(cairo_t* cr, cairo_font_face_t* font, const PictureCaption& caption, const PicturePoints& p) {
  drawCaptionTexts(cr, font, captionTexts(caption, p.count, p.failedCount), kPlotLeft, kCaptionTopLine,
                   kCaptionLineHeight);
}
