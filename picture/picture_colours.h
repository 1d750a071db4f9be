#pragma once

// The colours of the pictures: red, green, blue and opacity from 0 to 1.
// The sums' rectangles are translucent, so that where they overlap both
// show.

struct PictureColour {
  double r, g, b, a;
};

constexpr PictureColour kBackgroundColour = {1, 1, 1, 1};
constexpr PictureColour kExcessColour = {0.93, 0.45, 0.05, 0.35};
constexpr PictureColour kDefectColour = {0.10, 0.40, 0.85, 0.35};
constexpr PictureColour kGraphColour = {0.05, 0.05, 0.05, 1};
constexpr PictureColour kFailedColour = {0.80, 0.0, 0.35, 1};
constexpr PictureColour kAxisColour = {0.45, 0.45, 0.45, 1};
constexpr PictureColour kBoundColour = {0.25, 0.25, 0.25, 1};  // the dashed lines at a and b
constexpr PictureColour kFrameColour = {0.3, 0.3, 0.3, 1};     // the frame, its ticks and their labels
constexpr PictureColour kLabelColour = {0.1, 0.1, 0.1, 1};     // a and b, the legend
constexpr PictureColour kCaptionColour = {0.05, 0.05, 0.05, 1};  // the title and the caption

// The lines of a table's picture, one colour a rule (the sums' own,
// opaque, and a green for their mean), and its grid.
constexpr PictureColour kExcessLineColour = {0.85, 0.40, 0.02, 1};
constexpr PictureColour kDefectLineColour = {0.08, 0.35, 0.80, 1};
constexpr PictureColour kMeanLineColour = {0.10, 0.55, 0.20, 1};
constexpr PictureColour kGridColour = {0.90, 0.90, 0.90, 1};

// The same colour, opaque and darker: the outlines of the rectangles.
constexpr PictureColour outlineOf(const PictureColour& c) { return {c.r * 0.8, c.g * 0.8, c.b * 0.8, 0.9}; }
