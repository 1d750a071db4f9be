/*
 * Computes the rows of the table first and writes them afterwards. For each entry the step goes
 * into s.h, abscissaeOfRun counts the abscissae, and evaluateRun and formRectangleSums give the
 * sums, so s.h is overwritten by each row. The rows only point at their words and second opinions,
 * which must therefore live until writePartsTable returns.
 */
#include "dialogue/parts_run.h"

#include "dialogue/command_line.h"
#include "dialogue/integration_run.h"
#include "dialogue/parts_table.h"
#include "dialogue/rectangle_sums.h"
#include "dialogue/second_opinion.h"
#include "evaluator/compiled_function.h"

int runPartsTable(Console& out, DialogueState& s, const PartsList& list,
                  bool theoreticalValueKnown, bool comparison, PicturePoints* lastRow,
                  SecondOpinion* lastRowSecond) {
  PartsRow rows[kMostParts];
  SecondOpinion seconds[kMostParts];
  CompiledFunction f;
  // Compiled once, before the loop, as the rows share one function.
  if (comparison) compileFunction(s.entry.funzione, s.entry.lung, f);
  for (int k = 0; k < list.count; ++k) {
    PartsRow& row = rows[k];
    row.parts = list.word[k];
    // The step as the dialogue computes it from the typed number of parts.
    s.h = static_cast<float>((static_cast<long double>(s.b) - s.a) / list.value[k]);
    row.passo = s.h;
    const long long total = abscissaeOfRun(s);
    // A negative count means the step cannot advance: nothing is evaluated for the row, though its
    // second opinion is still formed.
    row.stuck = total < 0;
    if (!row.stuck) {
      row.abscissae =
          evaluateRun(out, s, total, &row.failedPoints, k == list.count - 1 ? lastRow : nullptr);
      row.sums = formRectangleSums(s.som, s.prim, s.ulti, s.h);
    }
    if (comparison) {
      formSecondOpinion(f, s.a, s.b, list.value[k], s.h, seconds[k]);
      row.second = &seconds[k];
    }
  }

  writeIntegralTitle(out, s);
  if (theoreticalValueKnown) {
    out.writeText("\n\nIntegrale inserito dall'utente =");
    out.writeFloat(s.intT);
  }
  if (comparison && lastRowSecond != nullptr && list.count > 0) *lastRowSecond = seconds[list.count - 1];
  out.writeText("\n\n");
  PartsTableOptions options;
  options.theoreticalValueKnown = theoreticalValueKnown;
  options.intT = s.intT;
  options.comparison = comparison;
  const int stuck = writePartsTable(out, rows, list.count, options);
  return stuck > 0 ? kExitStepStuck : kExitDone;
}
