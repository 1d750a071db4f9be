#pragma once

#include <memory>

#include "console/console.h"
#include "editor/function_entry.h"
#include "integration/classic_run.h"
#include "integration/exact_results.h"
#include "integration/point_run.h"
#include "picture/point_collector.h"
#include "report/parts_table.h"

// The picture of one integration run, for a program started with --grafico
// FILE: the run's blocks handed to the picture's collector as they are
// evaluated, on the threads that evaluated them, and the picture written
// once the results are printed.

struct RunPicture final : BlockObserver {
  std::unique_ptr<PointCollector> points;  // while a picture is begun

  // Hands the block to points.
  void blockEvaluated(const EvaluatedBlock& block) override;
};

// Begins the picture of a run on [a, b] when file names one. Gives the
// observer that the evaluation feeds, or nullptr when there is no picture.
BlockObserver* beginRunPicture(RunPicture& picture, const char* file, float a, float b);

// What the caption of a run's picture tells.
struct RunCaption {
  const FunctionEntry* entry = nullptr;
  float a = 0, b = 0;
  const char* parts = "";  // the number of parts as typed
  RunResults results;
  bool theoreticalValueKnown = false;
  float intT = 0;
  const ClassicResults* classic = nullptr;  // the comparison, when asked for
};

// After the result lines of a run begun with beginRunPicture: writes the
// picture to file and tells it on console, after the line ends in before,
// as "Grafico salvato in FILE" or "Grafico non salvato: " and the reason,
// with no line end. Does nothing when the run has no picture. The graph
// goes through f at the centre of every pixel column as well, evaluated
// here as the run evaluates its points.
void endRunPicture(Console& console, RunPicture& picture, const char* file, const RunCaption& caption,
                   const char* before = "\n\n");

// What the picture of a table tells: the function on [a, b], the
// theoretical value when one was given, and the rows (1 to
// kMostTableRows), each with its float arithmetic when comparison is set.
struct TableCaption {
  const FunctionEntry* entry = nullptr;
  float a = 0, b = 0;
  bool theoreticalValueKnown = false;
  float intT = 0;
  bool comparison = false;
  const PartsRow* rows = nullptr;
  int count = 0;
};

// The caption of the run of one of the table's rows, as a run's picture
// tells it.
RunCaption rowCaption(const TableCaption& table, const PartsRow& row);

// Writes the picture of a table, how its results or their errors change
// with the number of parts, to file, and tells it on console as
// endRunPicture does. Does nothing when file is nullptr.
void writeTablePicture(Console& console, const char* file, const TableCaption& table, const char* before);
