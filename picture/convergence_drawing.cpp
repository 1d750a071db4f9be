/*
 * Paints a whole convergence picture on a cairo context: background, plot, axes, legend, title and
 * caption, later parts over earlier ones. The frame is worked out first, because the number of
 * caption lines limits how far down the plot area may reach; lines, ticks and labels are then
 * placed by mapping values through that frame. The x axis goes by logarithms, the y axis by
 * logarithms or plain values as the frame says. Colour, dash, line width and font are state of the
 * shared context, so what one function sets stays in force for the next.
 */
#include "picture/convergence_drawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "picture/convergence_texts.h"
#include "picture/picture_colours.h"
#include "picture/picture_frame.h"
#include "picture/picture_lettering.h"
#include "picture/text_setting.h"

namespace {

constexpr double kTextSize = 13, kTitleSize = 19, kTitleBaseline = 38;
constexpr double kLineHeight = 20;
// Under the plot area: the tick labels, the axis's title, the legend, then
// the lines of the caption.
constexpr double kTickLabelDrop = 19, kAxisTitleDrop = 40, kLegendDrop = 70, kCaptionDrop = 98;
// The lowest the caption's last line may stand; frameConvergencePicture counts back from here to
// the bottom of the plot area.
constexpr double kCaptionLowestBaseline = kPictureHeight - 14;
constexpr double kYAxisTitleX = 20;  // the farthest left the y axis's title goes

void setColour(cairo_t* cr, const PictureColour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

const PictureColour& ruleColour(ConvergenceRule rule) {
  switch (rule) {
    case kRuleExcess:
      return kExcessLineColour;
    case kRuleDefect:
      return kDefectLineColour;
    case kRuleMean:
      // Leaving the switch here, not returning, gives the function a colour to return for a value
      // outside the enum too.
      break;
  }
  return kMeanLineColour;
}

// The float arithmetic's lines are dashed; the run's are whole.
void setLineStyle(cairo_t* cr, bool inFloat) {
  static const double kDash[] = {7, 4};
  // The context keeps its dash between strokes, so whole lines have to turn it off, which a count
  // of 0 does.
  cairo_set_dash(cr, kDash, inFloat ? 2 : 0, 0);
  cairo_set_line_width(cr, inFloat ? 1.6 : 2);
}

// A row's mark centred at (x, y), added to the path.
void addRowMark(cairo_t* cr, ConvergenceRule rule, double x, double y) {
  const double r = kRowMarkSize;
  // Without a new sub-path, cairo_arc would draw a line to the circle from the mark before it, as
  // several marks share one path.
  cairo_new_sub_path(cr);
  switch (rule) {
    case kRuleExcess:
      // Cairo's y grows downwards, so y - r is the tip of a triangle pointing up; the defect's
      // mark below is the same one upside down.
      cairo_move_to(cr, x, y - r);
      cairo_line_to(cr, x + r * 0.95, y + r * 0.6);
      cairo_line_to(cr, x - r * 0.95, y + r * 0.6);
      cairo_close_path(cr);
      break;
    case kRuleDefect:
      cairo_move_to(cr, x, y + r);
      cairo_line_to(cr, x + r * 0.95, y - r * 0.6);
      cairo_line_to(cr, x - r * 0.95, y - r * 0.6);
      cairo_close_path(cr);
      break;
    case kRuleMean:
      cairo_arc(cr, x, y, r * 0.8, 0, 2 * std::numbers::pi);
      break;
  }
}

// The run's marks are filled; the float arithmetic's hollow.
void paintRowMarks(cairo_t* cr, const PictureColour& colour, bool inFloat) {
  // A dash left by setLineStyle would break up the outline of the hollow marks.
  cairo_set_dash(cr, nullptr, 0, 0);
  if (inFloat) {
    setColour(cr, kBackgroundColour);
    // The background fill hides the line running behind a hollow mark; the path is preserved
    // because the outline is stroked from it next.
    cairo_fill_preserve(cr);
    setColour(cr, colour);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  } else {
    setColour(cr, colour);
    cairo_fill(cr);
  }
}

void drawSeries(cairo_t* cr, const ConvergenceFrame& frame, const ConvergenceSeries& s) {
  const PictureColour& colour = ruleColour(s.rule);
  for (int k = 0; k < s.count; ++k) {
    const double x = convergenceX(frame, s.point[k].parts), y = convergenceY(frame, s.point[k].value);
    if (k == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  setColour(cr, colour);
  setLineStyle(cr, s.inFloat);
  cairo_stroke(cr);
  // The marks form a second path, begun after the line is stroked, so that they lie over it. Both
  // take their places from the same two conversions.
  for (int k = 0; k < s.count; ++k)
    addRowMark(cr, s.rule, convergenceX(frame, s.point[k].parts), convergenceY(frame, s.point[k].value));
  paintRowMarks(cr, colour, s.inFloat);
}

// The ticks along both axes, in the frame's terms.
struct AxisTicks {
  LogTicks x;
  // Only one of the two y sets is filled, as yLogarithmic says; a reader has to check the same
  // flag, as forEachYTick does.
  LogTicks yLog;
  Ticks yLinear;
};

void makeAxisTicks(const ConvergenceFrame& frame, AxisTicks& ticks) {
  makeLogTicks(frame.xLow, frame.xHigh, ticks.x);
  if (frame.yLogarithmic)
    makeLogTicks(frame.yLow, frame.yHigh, ticks.yLog);
  else
    makeTicks(frame.yLow, frame.yHigh, 8, ticks.yLinear);
}

// Takes a logarithm, not a number of parts. With xLow 0, xHigh 3, left 110 and right 710, the
// logarithm 1 falls at 110 + 1/3 * 600 = 310.
double xOfLog(const ConvergenceFrame& f, double logarithm) {
  return f.left + (logarithm - f.xLow) / (f.xHigh - f.xLow) * (f.right - f.left);
}

// v is in the axis's own terms: a logarithm on a logarithmic axis, the value itself on a linear
// one. The subtraction puts yLow at the bottom: with limits -4 and 0, bottom 500 and top 100, v =
// -1 falls at 500 - 0.75 * 400 = 200.
double yOfAxis(const ConvergenceFrame& f, double v) {
  return f.bottom - (v - f.yLow) / (f.yHigh - f.yLow) * (f.bottom - f.top);
}

// Calls each(y, label, major) for every tick of the y axis, label empty
// where the tick has none.
template <typename Each>
void forEachYTick(const ConvergenceFrame& frame, const AxisTicks& ticks, Each each) {
  if (frame.yLogarithmic) {
    const LogTicks& t = ticks.yLog;
    for (int k = 0; k < t.count; ++k)
      each(yOfAxis(frame, t.logarithm[k]), t.labelled[k] ? powerOfTenText(t.exponent[k]) : std::string(), t.major[k]);
  } else {
    // Linear ticks have one labelled flag for the whole set, not one for each tick, and all of
    // them count as major.
    const Ticks& t = ticks.yLinear;
    for (int k = 0; k < t.count; ++k)
      each(yOfAxis(frame, t.value[k]), t.labelled ? std::string(t.label[k]) : std::string(), true);
  }
}

// The grid at the major ticks, under the lines.
void drawGrid(cairo_t* cr, const ConvergenceFrame& frame, const AxisTicks& ticks) {
  for (int k = 0; k < ticks.x.count; ++k) {
    if (!ticks.x.major[k]) continue;
    const double x = xOfLog(frame, ticks.x.logarithm[k]);
    cairo_move_to(cr, x, frame.top);
    cairo_line_to(cr, x, frame.bottom);
  }
  forEachYTick(frame, ticks, [&](double y, const std::string&, bool major) {
    if (!major) return;
    cairo_move_to(cr, frame.left, y);
    cairo_line_to(cr, frame.right, y);
  });
  // Vertical and horizontal lines have been gathered in one path, so a single stroke paints the
  // grid.
  setColour(cr, kGridColour);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// The axis at 0, on a linear axis where 0 is in view.
void drawZeroLine(cairo_t* cr, const ConvergenceFrame& frame) {
  // On a logarithmic axis yOfAxis(frame, 0) would be the place of the value 1, since 0 there is a
  // logarithm.
  if (frame.yLogarithmic || frame.yLow > 0 || frame.yHigh < 0) return;
  const double y = yOfAxis(frame, 0);
  cairo_move_to(cr, frame.left, y);
  cairo_line_to(cr, frame.right, y);
  setColour(cr, kAxisColour);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

void drawPlot(cairo_t* cr, const ConvergenceFrame& frame, const ConvergenceLines& lines, const AxisTicks& ticks) {
  cairo_save(cr);
  cairo_rectangle(cr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
  // Clipping cuts whatever leaves the plot area, marks at its edge included. The restore at the
  // end lifts it; without that the axis labels and the caption would be cut away too.
  cairo_clip(cr);
  drawGrid(cr, frame, ticks);
  drawZeroLine(cr, frame);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The float arithmetic's lines under the run's.
  for (int s = lines.count - 1; s >= 0; --s) drawSeries(cr, frame, lines.series[s]);
  cairo_restore(cr);
}

// The frame, every tick, and their labels.
void drawAxes(cairo_t* cr, cairo_font_face_t* font, const ConvergenceFrame& frame, const AxisTicks& ticks,
              bool errors) {
  setColour(cr, kFrameColour);
  cairo_set_line_width(cr, 1);
  // The frame and the ticks of both axes share one path and one stroke. Ticks point outwards, 5
  // long where major and 3 where not.
  cairo_rectangle(cr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
  for (int k = 0; k < ticks.x.count; ++k) {
    const double x = xOfLog(frame, ticks.x.logarithm[k]);
    cairo_move_to(cr, x, frame.bottom);
    cairo_line_to(cr, x, frame.bottom + (ticks.x.major[k] ? 5 : 3));
  }
  forEachYTick(frame, ticks, [&](double y, const std::string&, bool major) {
    cairo_move_to(cr, frame.left - (major ? 5 : 3), y);
    cairo_line_to(cr, frame.left, y);
  });
  cairo_stroke(cr);

  setFont(cr, font, kTextSize);
  for (int k = 0; k < ticks.x.count; ++k)
    if (ticks.x.labelled[k])
      drawText(cr, powerOfTenText(ticks.x.exponent[k]), xOfLog(frame, ticks.x.logarithm[k]),
               frame.bottom + kTickLabelDrop, kAlignCentre);
  double widest = 0;  // of the y axis's labels
  forEachYTick(frame, ticks, [&](double y, const std::string& label, bool) {
    // drawText returns the width it drew, so the labels are measured while they are painted; the
    // axis's title needs the widest of them.
    if (!label.empty()) widest = std::max(widest, drawText(cr, label, frame.left - 8, y + 4, kAlignRight));
  });

  setColour(cr, kLabelColour);
  drawText(cr, kPartsAxisTitle, (frame.left + frame.right) / 2, frame.bottom + kAxisTitleDrop, kAlignCentre);
  // The y axis's title reads upwards, just left of its labels.
  cairo_save(cr);
  // With left at 110 and labels 50 wide the title stands at 110 - 8 - 50 - 12 = 40; labels 80 wide
  // would push it to 10, so it stays at 20. Moving before rotating lets the text be drawn centred
  // on the new origin.
  cairo_translate(cr, std::max(kYAxisTitleX, frame.left - 8 - widest - 12), (frame.top + frame.bottom) / 2);
  cairo_rotate(cr, -std::numbers::pi / 2);
  drawText(cr, errors ? kErrorAxisTitle : kResultAxisTitle, 0, 0, kAlignCentre);
  cairo_restore(cr);
}

constexpr double kLegendLine = 34, kLegendGap = 8, kLegendItemGap = 28;

// A piece of line with a mark on it, for the legend.
void drawLegendLine(cairo_t* cr, double x, double y, const PictureColour& colour, bool inFloat,
                    const ConvergenceRule* rule) {
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + kLegendLine, y);
  setColour(cr, colour);
  setLineStyle(cr, inFloat);
  cairo_stroke(cr);
  // Without a rule the entry shows only the style of line, whole or dashed, which holds for the
  // lines of every rule.
  if (rule == nullptr) return;
  addRowMark(cr, *rule, x + kLegendLine / 2, y);
  paintRowMarks(cr, colour, inFloat);
}

void drawLegend(cairo_t* cr, cairo_font_face_t* font, const ConvergenceFrame& frame, bool comparison) {
  setFont(cr, font, kTextSize);
  const double y = frame.bottom + kLegendDrop;
  double x = frame.left;
  auto label = [&](const char* text) {
    setColour(cr, kLabelColour);
    // Moves x on to the next entry, so an entry's line has to be drawn before its label. A text 40
    // wide takes 34 + 8 + 40 + 28 = 110 in all.
    x += kLegendLine + kLegendGap + drawText(cr, text, x + kLegendLine + kLegendGap, y) + kLegendItemGap;
  };
  for (int r = 0; r < kRules; ++r) {
    const ConvergenceRule rule = static_cast<ConvergenceRule>(r);
    // y is the text's baseline; 4 above it the line runs beside the letters and not under them.
    drawLegendLine(cr, x, y - 4, ruleColour(rule), false, &rule);
    label(ruleName(rule));
  }
  if (!comparison) return;
  // A second gap sets the entries for the line styles apart from those for the rules.
  x += kLegendItemGap;
  drawLegendLine(cr, x, y - 4, kLabelColour, false, nullptr);
  label(kExactLinesLabel);
  drawLegendLine(cr, x, y - 4, kLabelColour, true, nullptr);
  label(kFloatLinesLabel);
}

// The notes on the picture, each on a line of its own.
std::vector<std::string> notesOf(const ConvergenceTable& table, const ConvergenceLines& lines) {
  // Built once to count the caption's lines and again to draw them: both calls must give the same
  // notes, or the caption would not match the height kept for it.
  std::vector<std::string> notes;
  const std::string zero = zeroTheoreticalNote(table);
  if (!zero.empty()) notes.push_back(zero);
  for (const std::string& note : leftOutNotes(lines)) notes.push_back(note);
  return notes;
}

int lastRowLines(const ConvergenceTable& table) {
  return table.hasTheoretical ? kCaptionRightLines : kCaptionLeftLines;
}

// The notes, then the heading and the two columns of the last row's
// results, from the caption's first line on.
void drawCaption(cairo_t* cr, cairo_font_face_t* font, const ConvergenceTable& table,
                 const std::vector<std::string>& notes, double left, double top) {
  setFont(cr, font, kTextSize);
  setColour(cr, kCaptionColour);
  const double room = kPictureWidth - kEdgeMargin - left;
  double y = top;
  for (const std::string& note : notes) {
    // A long note is cut and not wrapped, because each note has been counted as exactly one line.
    drawText(cr, cutToFit(cr, note, room), left, y);
    y += kLineHeight;
  }
  drawText(cr, cutToFit(cr, lastRowHeading(table), room), left, y);
  drawCaptionTexts(cr, font, captionTexts(table.last, table.lastPoints, table.lastFailed), left, y + kLineHeight,
                   kLineHeight);
}

}  // namespace

void frameConvergencePicture(const ConvergenceTable& table, ConvergenceLines& lines, ConvergenceFrame& frame) {
  // The lines come first: the notes about what they leave out are part of the count that follows.
  makeConvergenceLines(table, lines);
  // The 1 is the heading above the last row's results. With 8 lines the last baseline is 98 + 7 *
  // 20 = 238 under the plot area, so the bottom is held at least that far above
  // kCaptionLowestBaseline.
  const int captionLines = static_cast<int>(notesOf(table, lines).size()) + 1 + lastRowLines(table);
  frameConvergence(
      table, lines, kConvergenceLeft, kConvergenceTop, kConvergenceRight,
      std::min(kConvergenceLowestBottom, kCaptionLowestBaseline - kCaptionDrop - (captionLines - 1) * kLineHeight),
      frame);
}

void drawConvergence(cairo_t* cr, const ConvergenceTable& table, cairo_font_face_t* font) {
  const auto lines = std::make_unique<ConvergenceLines>();
  ConvergenceFrame frame;
  frameConvergencePicture(table, *lines, frame);
  AxisTicks ticks;
  makeAxisTicks(frame, ticks);

  setColour(cr, kBackgroundColour);
  cairo_paint(cr);
  // The plot goes before the axes, so that the frame's line is painted over the ends of the grid
  // and the curves.
  drawPlot(cr, frame, *lines, ticks);
  drawAxes(cr, font, frame, ticks, lines->errors);
  drawLegend(cr, font, frame, table.comparison);

  const std::string title = convergenceTitle(table);
  // The title may run from the plot's left edge to the right margin; a longer one gets a smaller
  // size and is not cut.
  setFont(cr, font, sizeToFit(cr, font, title, kTitleSize, kPictureWidth - kEdgeMargin - frame.left));
  setColour(cr, kCaptionColour);
  drawText(cr, title, frame.left, kTitleBaseline);
  // The same drop below the frame that frameConvergencePicture allowed for; changing it in one
  // place only would move the caption out of its room.
  drawCaption(cr, font, table, notesOf(table, *lines), frame.left, frame.bottom + kCaptionDrop);
}
