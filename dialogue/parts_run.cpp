#include "dialogue/parts_run.h"

#include "dialogue/integration_run.h"
#include "report/parts_table.h"
#include "evaluator/compiled_function.h"

void runPartsTable(Console& out, const DialogueState& s, const PartsList& list, bool theoreticalValueKnown,
                   bool comparison, BlockObserver* lastRow, RunResults* lastResults,
                   ClassicResults* lastClassic) {
  PartsRow rows[kMostListEntries];
  ClassicResults classics[kMostListEntries];
  CompiledFunction f;
  if (comparison) compileFunction(s.entry.funzione, s.entry.lung, f);
  const float* theoretical = theoreticalValueKnown ? &s.intT : nullptr;
  const int last = list.count - 1;
  for (int k = 0; k < list.count; ++k) {
    PartsRow& row = rows[k];
    row.parts = list.word[k];
    row.abscissae = list.value[k] + 1;
    const RunOutcome outcome = evaluateRun(out, s.entry, s.a, s.b, list.value[k], theoretical, *s.pool,
                                           k == last ? lastRow : nullptr);
    row.results = outcome.results;
    row.failedPoints = outcome.failedPoints;
    if (comparison) {
      classics[k] = classicRun(f, s.a, s.b, list.value[k], theoretical, *s.pool);
      row.classic = &classics[k];
    }
  }
  if (list.count > 0 && lastResults != nullptr) *lastResults = rows[last].results;
  if (list.count > 0 && comparison && lastClassic != nullptr) *lastClassic = classics[last];

  writeIntegralTitle(out, s.entry, s.a, s.b);
  if (theoreticalValueKnown) writeTheoreticalValue(out, s.intT);
  out.writeText("\n\n");
  PartsTableOptions options;
  options.theoreticalValueKnown = theoreticalValueKnown;
  options.intT = s.intT;
  options.comparison = comparison;
  writePartsTable(out, rows, list.count, options);
}
