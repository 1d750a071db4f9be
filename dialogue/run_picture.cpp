/*
 * Draws the picture of one integration run, or of a table of runs, and tells the console how that
 * ended. For a run, beginRunPicture creates the collector, blockEvaluated feeds it while the
 * points are computed, and endRunPicture closes it, samples the curve and writes the file, so the
 * three must come in that order. A table needs no collector, since writeTablePicture works from
 * finished rows. Both paths share pictureCaption for the caption and tellPicture for the closing
 * message.
 */
#include "dialogue/run_picture.h"

#include <algorithm>
#include <string>

#include "base/cp437.h"
#include "base/shown_value.h"
#include "evaluator/compiled_evaluation.h"
#include "evaluator/compiled_function.h"
#include "picture/picture.h"
#include "picture/picture_frame.h"

// Dereferences points unchecked: beginRunPicture hands out the observer only after creating the
// collector.
void RunPicture::blockEvaluated(const EvaluatedBlock& block) {
  collectBlock(*points, {block.first, block.count, block.abscissae, block.values, block.failed, block.failures});
}

// The observer returned is the caller's own picture, which must therefore outlive the evaluation.
// With no file, points stays empty, and endRunPicture takes that as its sign to do nothing.
BlockObserver* beginRunPicture(RunPicture& picture, const char* file, float a, float b) {
  if (file == nullptr) return nullptr;
  picture.points = std::make_unique<PointCollector>();
  startCollecting(*picture.points, a, b, kPictureColumns);
  return &picture;
}

namespace {

// f at the centre of every column of the picture, by the same evaluation
// as the run's points, a batch at a time.
void sampleCurve(const FunctionEntry& entry, PicturePoints& points) {
  CompiledFunction f;
  compileFunction(entry.funzione, entry.lung, f);
  PictureCurve& curve = points.curve;
  placeCurveAbscissae(points.a, points.b, points.columns, curve.x);
  // With 2 * kBatch + 3 columns the third pass starts at 2 * kBatch and has n = 3.
  for (int first = 0; first < points.columns; first += kBatch) {
    const int n = std::min(kBatch, points.columns - first);
    // A last batch of fewer samples is filled with its first.
    float xs[kBatch], values[kBatch];
    unsigned char failed[kBatch];
    // evaluateCompiledBatch is given no count, so every element of xs needs a value; repeating a
    // real sample brings in no abscissa from outside the curve.
    std::fill(xs, xs + kBatch, curve.x[first]);
    std::copy(curve.x + first, curve.x + first + n, xs);
    evaluateCompiledBatch(f, xs, values, failed);
    // Only the n real results are kept; copying the whole batch would write past the last column.
    std::copy(values, values + n, curve.value + first);
    std::copy(failed, failed + n, curve.failed + first);
  }
  curve.count = points.columns;
}

PictureCaption pictureCaption(const RunCaption& run) {
  PictureCaption caption;
  caption.funzione = run.entry->funzione;
  caption.lung = run.entry->lung;
  caption.a = run.a;
  caption.b = run.b;
  caption.parts = run.parts;
  caption.h = run.results.step;
  caption.eccesso = run.results.eccesso;
  caption.difetto = run.results.difetto;
  caption.medio = run.results.medio;
  caption.hasTheoretical = run.theoreticalValueKnown;
  caption.intT = run.intT;
  // As the report: no error against a theoretical value of 0.
  caption.errorDefined = run.results.errorDefined;
  caption.error = run.results.error;
  // A stalled comparison is left out of the caption, whereas convergenceRow passes it on with its
  // flag.
  if (run.classic != nullptr && !run.classic->stalled) {
    caption.hasComparison = true;
    caption.comparisonEccesso = run.classic->eccesso;
    caption.comparisonDifetto = run.classic->difetto;
    caption.comparisonMedio = run.classic->medio;
    caption.comparisonError = run.classic->error;
    caption.comparisonAbscissae = run.classic->points;
  }
  return caption;
}

}  // namespace

// writeTablePicture copies its rows without a bounds check and relies on this.
static_assert(kMaxConvergenceRows >= kMostTableRows);

namespace {

// Tells on console, after before, whether the picture was written.
// A saved picture's name is told whole: no path is longer.
constexpr int kMostShownPath = 4096;

void tellPicture(Console& console, const char* file, int status, const char* reason, const char* before) {
  // The name comes from the command line, in UTF-8, and is shown whole but
  // with what could drive the terminal escaped; the console writes code
  // page 437.
  std::string name;
  // Escaping comes before the conversion because shownValue works on the UTF-8 name. Its temporary
  // result lives until the end of this statement, long enough for c_str().
  appendUtf8AsCp437(shownValue(file, kMostShownPath).c_str(), name);
  console.writeText(before);
  if (status == 0) {
    console.writeText("Grafico salvato in ");
    console.writeText(name.c_str());
  } else {
    console.writeText("Grafico non salvato: ");
    console.writeText(reason);
  }
}

ConvergenceRow convergenceRow(const PartsRow& row) {
  ConvergenceRow out;
  // Counted from the points walked, not from the typed text: 11 abscissae bound 10 parts.
  out.parts = row.abscissae - 1;
  out.eccesso = row.results.eccesso;
  out.difetto = row.results.difetto;
  out.medio = row.results.medio;
  out.errorDefined = row.results.errorDefined;
  out.error = row.results.error;
  // Without a comparison the float fields keep their defaults.
  if (row.classic != nullptr) {
    out.floatStalled = row.classic->stalled;
    out.floatEccesso = row.classic->eccesso;
    out.floatDifetto = row.classic->difetto;
    out.floatMedio = row.classic->medio;
    out.floatErrorDefined = row.classic->errorDefined;
    out.floatError = row.classic->error;
  }
  return out;
}

}  // namespace

void endRunPicture(Console& console, RunPicture& picture, const char* file, const RunCaption& run,
                   const char* before) {
  if (!picture.points) return;
  auto points = std::make_unique<PicturePoints>();
  // Must follow the last delivered block and precede sampleCurve, which reads the interval and the
  // number of columns from points.
  finishCollecting(*picture.points, *points);
  sampleCurve(*run.entry, *points);
  char reason[kPictureReasonSize];
  const int status = writePicture(file, *points, pictureCaption(run), reason);
  tellPicture(console, file, status, reason, before);
}

// Keeps parts as typed, unlike convergenceRow, and shares the row's classic pointer, so the
// table's rows must outlive the caption.
RunCaption rowCaption(const TableCaption& table, const PartsRow& row) {
  RunCaption run;
  run.entry = table.entry;
  run.a = table.a;
  run.b = table.b;
  run.parts = row.parts;
  run.results = row.results;
  run.theoreticalValueKnown = table.theoreticalValueKnown;
  run.intT = table.intT;
  run.classic = row.classic;
  return run;
}

void writeTablePicture(Console& console, const char* file, const TableCaption& table, const char* before) {
  if (file == nullptr) return;
  auto picture = std::make_unique<ConvergenceTable>();
  picture->funzione = table.entry->funzione;
  picture->lung = table.entry->lung;
  picture->a = table.a;
  picture->b = table.b;
  picture->hasTheoretical = table.theoreticalValueKnown;
  picture->intT = table.intT;
  picture->comparison = table.comparison;
  picture->count = table.count;
  for (int k = 0; k < picture->count; ++k) picture->row[k] = convergenceRow(table.rows[k]);
  // Needs at least one row: a count of 0 would index before the array. For rows of 10 and 100
  // parts the caption describes the run of 100, with lastPoints 101.
  const PartsRow& last = table.rows[picture->count - 1];
  picture->last = pictureCaption(rowCaption(table, last));
  picture->lastPoints = last.abscissae;
  picture->lastFailed = last.failedPoints;
  char reason[kPictureReasonSize];
  const int status = writeConvergencePicture(file, *picture, reason);
  tellPicture(console, file, status, reason, before);
}
