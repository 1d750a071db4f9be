/*
 * Finds a text size at which both caption columns fit side by side, then places the right column
 * from the widths measured at that size.
 */
#include "picture/caption_layout.h"

#include <algorithm>

#include "picture/text_setting.h"

void captionColumnWidths(cairo_t* cr, cairo_font_face_t* font, const CaptionTexts& texts, double size,
                         double& leftWidth, double& rightWidth) {
  setFont(cr, font, size);
  leftWidth = rightWidth = 0;
  for (const std::string& text : texts.left) leftWidth = std::max(leftWidth, textWidth(cr, text));
  for (const std::string& text : texts.right) rightWidth = std::max(rightWidth, textWidth(cr, text));
}

CaptionLayout layOutCaption(cairo_t* cr, cairo_font_face_t* font, const CaptionTexts& texts, double left, double right,
                            double usualRightX) {
  CaptionLayout layout;
  layout.leftX = left;
  const double room = right - left - kCaptionGap;
  double leftWidth = 0, rightWidth = 0;
  // Widths grow nearly in proportion to the size: a few rounds settle it.
  for (int round = 0; round < 4; ++round) {
    captionColumnWidths(cr, font, texts, layout.size, leftWidth, rightWidth);
    if (leftWidth + rightWidth <= room) break;
    // Widths of 500 in a room of 400 take size 13 to 13 * 0.8 * 0.995, about 10.35; the last
    // factor leaves a little slack.
    layout.size *= room / (leftWidth + rightWidth) * 0.995;
  }
  const double earliest = left + leftWidth + kCaptionGap, latest = right - rightWidth;
  // With usualRightX 620, earliest 500 and latest 580 the column starts at 580. Were latest below
  // earliest, earliest would win and keep the gap.
  layout.rightX = std::min(std::max(usualRightX, earliest), std::max(latest, earliest));
  return layout;
}
