#pragma once

// f between the run's points, for the picture of a run: its value at the
// centre of every pixel column of [a, b], computed by whoever runs the
// picture (the same evaluation as the run's) and handed over as data. The
// graph goes through these samples as well as through the run's points, so
// that where the points are sparse it shows f itself and not the chords
// between them; the sums and their rectangles never use them.

constexpr int kMaxCurveSamples = 2048;

struct PictureCurve {
  int count = 0;  // 0: no curve, the graph joins the run's points
  float x[kMaxCurveSamples];
  float value[kMaxCurveSamples];
  unsigned char failed[kMaxCurveSamples];  // 1 where f fails: a gap
};

// The centres of columns (1 to kMaxCurveSamples) equal columns on [a, b],
// each the float nearest to a + (c + 1/2)(b - a) / columns, in x[0 ..
// columns - 1].
void placeCurveAbscissae(float a, float b, int columns, float* x);

// The range of the curve's values that the picture's y axis holds: from
// the 5th to the 95th percentile of the samples that did not fail, so that
// the body of f shows while the few samples beside a pole, which would
// flatten the rectangles to a line, run off the edge instead. False when
// no sample holds a finite value.
bool curveBodyRange(const PictureCurve& curve, double& low, double& high);
