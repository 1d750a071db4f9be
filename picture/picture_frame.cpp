#include "picture/picture_frame.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// The least and greatest value of the points that did not fail, and of the
// body of the curve; false when there is none.
bool valueRange(const PicturePoints& p, double& low, double& high) {
  bool any = false;
  auto take = [&](double l, double h) {
    low = any ? std::min(low, l) : l;
    high = any ? std::max(high, h) : h;
    any = true;
  };
  if (!p.decimated) {
    for (long long k = 0; k < p.count; ++k)
      if (!p.failed[k]) take(p.value[k], p.value[k]);
  } else {
    for (int c = 0; c < p.columns; ++c)
      if (p.column[c].okCount) take(p.column[c].low, p.column[c].high);
  }
  double curveLow = 0, curveHigh = 0;
  if (curveBodyRange(p.curve, curveLow, curveHigh)) take(curveLow, curveHigh);
  return any;
}

// 1, 2 or 5 times a power of ten, about span / wanted.
double roundStep(double span, int wanted) {
  const double raw = span / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= raw) return m * power;
  return 10 * power;
}

}  // namespace

void framePicture(const PicturePoints& p, PictureFrame& frame) {
  frame.left = kPlotLeft;
  frame.top = kPlotTop;
  frame.right = kPlotRight;
  frame.bottom = kPlotBottom;
  const double a = p.a, span = static_cast<double>(p.b) - p.a;
  const double margin = span > 0 ? span * kInnerMargin / kPictureColumns : std::max(1.0, std::fabs(a));
  frame.xMin = a - margin;
  frame.xMax = static_cast<double>(p.b) + margin;

  double low = 0, high = 0;
  valueRange(p, low, high);
  // The rectangles stand on y = 0: it is in view unless every value lies
  // farther from it than four times their spread, where it would squash
  // the graph into a line.
  const double spread = high - low;
  const bool farFromZero = (low > 0 && low > 4 * spread) || (high < 0 && -high > 4 * spread);
  if (spread == 0 || !farFromZero) {
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
  }
  if (high == low) {
    low -= 1;
    high += 1;
  }
  const double pad = (high - low) * 0.06;
  frame.yMin = low - pad;
  frame.yMax = high + pad;
}

double pictureX(const PictureFrame& f, double x) {
  return f.left + (x - f.xMin) / (f.xMax - f.xMin) * (f.right - f.left);
}

double pictureY(const PictureFrame& f, double y) {
  return f.bottom - (y - f.yMin) / (f.yMax - f.yMin) * (f.bottom - f.top);
}

double nearPicture(double pixel) { return std::clamp(pixel, -1000.0, 3000.0); }

void makeTicks(double low, double high, int wanted, Ticks& ticks) {
  ticks.count = 0;
  ticks.labelled = false;
  const double step = roundStep(high - low, wanted);
  if (!(step > 0) || !std::isfinite(step)) return;
  // Ticks beyond the float range have no label: they are left out.
  for (double i = std::ceil(low / step); i * step <= high && ticks.count < kMaxTicks; ++i)
    if (std::fabs(i * step) <= FLT_MAX) ticks.value[ticks.count++] = i * step;
  ticks.labelled = true;
  for (int k = 0; k < ticks.count; ++k) {
    formatFloat(static_cast<float>(ticks.value[k]), ticks.label[k]);
    if (k > 0 && std::strcmp(ticks.label[k], ticks.label[k - 1]) == 0) ticks.labelled = false;
  }
}
