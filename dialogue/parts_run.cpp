#include "dialogue/parts_run.h"

#include "dialogue/run_picture.h"
#include "dialogue/single_run.h"
#include "evaluator/compiled_function.h"
#include "integration/classic_run.h"
#include "report/parts_table.h"
#include "report/run_report.h"

void runPartsTable(Console& out, const DialogueState& s, const PartsList& list, bool theoreticalValueKnown,
                   bool comparison) {
  PartsRow rows[kMostListEntries];
  ClassicResults classics[kMostListEntries];
  CompiledFunction f;
  if (comparison) compileFunction(s.entry.funzione, s.entry.lung, f);
  const float* theoretical = theoreticalValueKnown ? &s.intT : nullptr;
  const int last = list.count - 1;
  RunPicture picture;
  for (int k = 0; k < list.count; ++k) {
    PartsRow& row = rows[k];
    row.parts = list.word[k];
    row.abscissae = list.value[k] + 1;
    BlockObserver* observer = k == last ? beginRunPicture(picture, s.picture, s.a, s.b) : nullptr;
    const RunOutcome outcome = evaluateRun(out, s.entry, s.a, s.b, list.value[k], theoretical, *s.pool, observer);
    row.results = outcome.results;
    row.failedPoints = outcome.failedPoints;
    if (comparison) {
      classics[k] = classicRun(f, s.a, s.b, list.value[k], theoretical, *s.pool);
      row.classic = &classics[k];
    }
  }

  writeIntegralTitle(out, s.entry, s.a, s.b);
  if (theoreticalValueKnown) writeTheoreticalValue(out, s.intT);
  out.writeText("\n\n");
  PartsTableOptions options;
  options.theoreticalValueKnown = theoreticalValueKnown;
  options.intT = s.intT;
  options.comparison = comparison;
  writePartsTable(out, rows, list.count, options);

  RunCaption caption;
  caption.entry = &s.entry;
  caption.a = s.a;
  caption.b = s.b;
  caption.parts = list.word[last];
  caption.results = rows[last].results;
  caption.theoreticalValueKnown = theoreticalValueKnown;
  caption.intT = s.intT;
  if (comparison) caption.classic = &classics[last];
  // The table ends its last line.
  endRunPicture(out, picture, s.picture, caption, "\n");
  if (s.picture != nullptr) out.writeText("\n");
}
