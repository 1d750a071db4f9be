/*
 * Evaluates a function over a grid, forms the results from the totals and writes them out in a
 * fixed order. reportSingleRun writes the heading, then obtains the picture's observer, which
 * evaluateRun hands on to the grid evaluation. Failed points, results, the optional float
 * comparison and the picture's end follow from the outcome. Progress brackets the evaluation
 * alone, so it has ended before any result is written.
 */
#include "dialogue/single_run.h"

#include <algorithm>
#include <chrono>

#include "dialogue/run_picture.h"
#include "evaluator/compiled_function.h"
#include "integration/abscissae.h"
#include "integration/classic_run.h"
#include "report/comparison_report.h"
#include "report/run_report.h"

namespace {

// Shows how far a long evaluation has come, where the console can.
class Progress {
 public:
  Progress(Console& console, long long total) : console_(console), total_(total) { console_.beginProgress(); }
  ~Progress() { end(); }

  void update(long long done) {
    if (!console_.showsProgress()) return;
    auto now = std::chrono::steady_clock::now();
    // Both limits must have passed: 600 ms after the start but 50 ms after the last showing,
    // nothing is written. Once 100 ms have gone by, 3 points done of 5 show as 3 * 100 / 5 = 60.
    if (now - start_ < kQuietTime || now - lastShown_ < kInterval) return;
    lastShown_ = now;
    console_.showProgress(static_cast<int>(std::min<long long>(done * 100 / total_, 100)));
  }

  // Also ends the quiet input of the computation, shown or not.
  void end() { console_.endProgress(); }

 private:
  // A run shorter than this shows no progress at all.
  static constexpr std::chrono::milliseconds kQuietTime{500};
  static constexpr std::chrono::milliseconds kInterval{100};
  Console& console_;
  long long total_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastShown_{};
};

}  // namespace

RunOutcome evaluateRun(Console& console, const FunctionEntry& entry, float a, float b, long long parts,
                       const float* theoretical, WorkerPool& pool, BlockObserver* observer) {
  CompiledFunction f;
  compileFunction(entry.funzione, entry.lung, f);
  const Grid grid = makeGrid(a, b, parts);
  Progress progress(console, parts + 1);
  const PointTotals totals = evaluateGrid(f, grid, pool, observer, [&](long long done) { progress.update(done); });
  // Ends the progress before the results are formed; the destructor calls end a second time, and
  // alone covers leaving by an exception.
  progress.end();
  RunOutcome outcome;
  outcome.results = formRunResults(totals.all, totals.first, totals.last, a, b, parts, theoretical);
  outcome.failedPoints = totals.failed;
  return outcome;
}

void reportSingleRun(Console& console, const SingleRun& run, WorkerPool& pool) {
  const float* theoretical = run.theoreticalValueKnown ? &run.intT : nullptr;
  writeReportHeading(console, *run.entry, run.a, run.b, exactStep(run.a, run.b, run.parts));
  RunPicture picture;
  BlockObserver* observer = beginRunPicture(picture, run.picture, run.a, run.b);
  const RunOutcome outcome = evaluateRun(console, *run.entry, run.a, run.b, run.parts, theoretical, pool, observer);
  if (run.tellEachFailedPoint) {
    // The evaluation is over and only the number of failures is left, so three failures give three
    // identical calls.
    for (long long k = 0; k < outcome.failedPoints; ++k) writeFailedPoint(console);
  }
  writeReportResults(console, outcome.results, run.theoreticalValueKnown, run.intT);
  if (!run.tellEachFailedPoint) writeFailedPointsNote(console, outcome.failedPoints);

  RunCaption caption;
  caption.entry = run.entry;
  caption.a = run.a;
  caption.b = run.b;
  caption.parts = run.partsWord;
  caption.results = outcome.results;
  caption.theoreticalValueKnown = run.theoreticalValueKnown;
  caption.intT = run.intT;
  // Declared outside the branch because caption.classic may point to it until endRunPicture
  // returns.
  ClassicResults classic;
  if (run.comparison) {
    // evaluateRun keeps its compiled form local, so the comparison compiles the entry again.
    CompiledFunction f;
    compileFunction(run.entry->funzione, run.entry->lung, f);
    classic = classicRun(f, run.a, run.b, run.parts, theoretical, pool);
    writeComparison(console, classic, run.parts + 1, run.theoreticalValueKnown);
    caption.classic = &classic;
  }
  endRunPicture(console, picture, run.picture, caption);
}
