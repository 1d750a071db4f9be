/*
 * Runs one function on one interval for each number of parts in a list, then gives the results as
 * a table or as CSV or JSON text. Both public functions take the same path: runRows fills the rows
 * one after the other, the rows are written, and endTablePicture comes last. The RunPicture is
 * held by the public function because a list of one row begins it during the run and ends it after
 * the rows are written. A longer list leaves it alone and is drawn from the finished rows.
 */
#include "dialogue/parts_run.h"

#include "dialogue/run_picture.h"
#include "dialogue/single_run.h"
#include "evaluator/compiled_function.h"
#include "report/machine_report.h"
#include "report/run_report.h"

namespace {

// Every row of the list; a list of one row is drawn as its run is.
PartsRows runRows(Console& console, const DialogueState& s, const PartsList& list, bool theoreticalValueKnown,
                  bool comparison, RunPicture& picture) {
  PartsRows out;
  // Both vectors get their full size before the loop, because each row keeps the address of its
  // element in classics, and growing the vector later could move the elements. Returning out keeps
  // the addresses good, since a move hands over the vector's storage.
  out.rows.resize(list.count);
  out.classics.resize(list.count);
  CompiledFunction f;
  // The compiled form does not depend on the number of parts, so one serves every row; without the
  // comparison f is not used.
  if (comparison) compileFunction(s.entry.funzione, s.entry.lung, f);
  const float* theoretical = theoreticalValueKnown ? &s.intT : nullptr;
  const int last = list.count - 1;
  for (int k = 0; k < list.count; ++k) {
    PartsRow& row = out.rows[k];
    row.parts = list.word[k];
    // The end points of n parts number n + 1: 4 parts have 5 abscissae.
    row.abscissae = list.value[k] + 1;
    BlockObserver* observer = k == last && list.count == 1 ? beginRunPicture(picture, s.picture, s.a, s.b) : nullptr;
    const RunOutcome outcome = evaluateRun(console, s.entry, s.a, s.b, list.value[k], theoretical, *s.pool, observer);
    row.results = outcome.results;
    row.failedPoints = outcome.failedPoints;
    if (comparison) {
      out.classics[k] = classicRun(f, s.a, s.b, list.value[k], theoretical, *s.pool);
      row.classic = &out.classics[k];
    }
  }
  return out;
}

// The picture of the table, told on console after before: how the rows'
// results, or their errors, change with the number of parts; for a list of
// one row, the picture of its run.
void endTablePicture(Console& console, RunPicture& picture, const DialogueState& s, const PartsList& list,
                     const PartsRows& rows, bool theoreticalValueKnown, bool comparison, const char* before) {
  TableCaption table;
  table.entry = &s.entry;
  table.a = s.a;
  table.b = s.b;
  table.theoreticalValueKnown = theoreticalValueKnown;
  table.intT = s.intT;
  table.comparison = comparison;
  table.rows = rows.rows.data();
  table.count = list.count;
  if (list.count == 1) {
    endRunPicture(console, picture, s.picture, rowCaption(table, rows.rows[0]), before);
  } else {
    writeTablePicture(console, s.picture, table, before);
  }
  // Ends the picture's line, so it is written only when a picture was asked for.
  if (s.picture != nullptr) console.writeText("\n");
}

}  // namespace

void runPartsTable(Console& out, const DialogueState& s, const PartsList& list, bool theoreticalValueKnown,
                   bool comparison) {
  RunPicture picture;
  const PartsRows rows = runRows(out, s, list, theoreticalValueKnown, comparison, picture);
  writeIntegralTitle(out, s.entry, s.a, s.b);
  if (theoreticalValueKnown) writeTheoreticalValue(out, s.intT);
  out.writeText("\n\n");
  PartsTableOptions options;
  options.theoreticalValueKnown = theoreticalValueKnown;
  options.intT = s.intT;
  options.comparison = comparison;
  writePartsTable(out, rows.rows.data(), list.count, options);
  // The table ends its last line.
  endTablePicture(out, picture, s, list, rows, theoreticalValueKnown, comparison, "\n");
}

void runMachineReport(Console& out, Console& messages, const DialogueState& s, const PartsList& list,
                      bool theoreticalValueKnown, bool comparison, OutputFormat format) {
  RunPicture picture;
  const PartsRows rows = runRows(out, s, list, theoreticalValueKnown, comparison, picture);
  MachineReport report;
  report.entry = &s.entry;
  report.a = s.a;
  report.b = s.b;
  report.theoreticalValueKnown = theoreticalValueKnown;
  report.intT = s.intT;
  report.comparison = comparison;
  // Row k was filled from entry k of the list, so one index serves both.
  for (int k = 0; k < list.count; ++k) {
    const PartsRow& row = rows.rows[k];
    report.rows.push_back({list.value[k], row.failedPoints, row.results, row.classic});
  }
  const std::string text = format == OutputFormat::kCsv ? csvReport(report) : jsonReport(report);
  out.writeText(text.c_str());
  endTablePicture(messages, picture, s, list, rows, theoreticalValueKnown, comparison, "");
}
