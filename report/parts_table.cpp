#include "report/parts_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/float_format.h"
#include "report/run_report.h"

namespace {

// The columns a table may have, in their order.
constexpr int kPartsColumn = 0;
constexpr int kLabelColumn = 1;      // with the comparison: whose line it is
constexpr int kStepColumn = 2;
constexpr int kAbscissaeColumn = 3;  // with the comparison
constexpr int kEccessoColumn = 4;
constexpr int kDifettoColumn = 5;
constexpr int kMedioColumn = 6;
constexpr int kErrorColumn = 7;      // with a theoretical value
constexpr int kColumns = 8;

const char* const kHeadings[kColumns] = {"parti",   "calcolo", "passo", "ascisse",
                                         "Eccesso", "Difetto", "Medio", "Errore (%)"};
const char kOwnLabel[] = "esatto";
const char kComparisonLabel[] = "float";
const char kStalled[] = "il passo non fa avanzare l'ascissa fino a b";
const char kNoError[] = "non calcolabile";

constexpr int kCellSize = 64;
constexpr int kRemarkSize = 96;
constexpr int kGap = 2;  // blanks between two columns

// One line of the table. A cell is left empty where the line has nothing
// to show; a remark stands in place of the sums, from the Eccesso column to
// the end of the line, and takes no part in the widths; a note follows the
// line.
struct Line {
  char cell[kColumns][kCellSize] = {};
  char remark[kRemarkSize] = {};
  char note[kRemarkSize] = {};
};

void floatCell(char* cell, float value) { formatFloat(value, cell); }

void fillSums(Line& line, float eccesso, float difetto, float medio, bool errorDefined, float error,
              const PartsTableOptions& options) {
  floatCell(line.cell[kEccessoColumn], eccesso);
  floatCell(line.cell[kDifettoColumn], difetto);
  floatCell(line.cell[kMedioColumn], medio);
  if (!options.theoreticalValueKnown) return;
  if (!errorDefined) {
    std::snprintf(line.cell[kErrorColumn], kCellSize, "%s", kNoError);
  } else {
    floatCell(line.cell[kErrorColumn], error);
  }
}

void fillNote(Line& line, long long failedPoints) {
  if (failedPoints == 0) return;
  std::snprintf(line.note, kRemarkSize, "%s", failedPointsNote(failedPoints).c_str());
}

void ownLine(Line& line, const PartsRow& row, const PartsTableOptions& options) {
  std::snprintf(line.cell[kPartsColumn], kCellSize, "%s", row.parts);
  if (options.comparison) std::snprintf(line.cell[kLabelColumn], kCellSize, "%s", kOwnLabel);
  const RunResults& r = row.results;
  floatCell(line.cell[kStepColumn], r.step);
  if (options.comparison)
    std::snprintf(line.cell[kAbscissaeColumn], kCellSize, "%lld", row.abscissae);
  fillSums(line, r.eccesso, r.difetto, r.medio, r.errorDefined, r.error, options);
  fillNote(line, row.failedPoints);
}

void comparisonLine(Line& line, const ClassicResults& classic, const PartsTableOptions& options) {
  std::snprintf(line.cell[kLabelColumn], kCellSize, "%s", kComparisonLabel);
  if (classic.stalled) {
    std::snprintf(line.remark, kRemarkSize, "%s", kStalled);
    return;
  }
  std::snprintf(line.cell[kAbscissaeColumn], kCellSize, "%lld", classic.points);
  fillSums(line, classic.eccesso, classic.difetto, classic.medio, classic.errorDefined, classic.error, options);
  fillNote(line, classic.failed);
}

void writeBlanks(Console& console, int count) {
  for (int k = 0; k < count; ++k) console.writeChar(' ');
}

// Numbers stand right-aligned under their headings, the labels left-aligned.
void writeCell(Console& console, const char* text, int width, bool leftAligned) {
  const int blanks = width - static_cast<int>(std::strlen(text));
  if (!leftAligned) writeBlanks(console, blanks);
  console.writeText(text);
  if (leftAligned) writeBlanks(console, blanks);
}

// The lines of the table, headings first, a line a row and, with the
// comparison, one more under it for its float arithmetic; gives their count.
int tableLines(const PartsRow* rows, int count, const PartsTableOptions& options, std::vector<Line>& lines) {
  int lineCount = 0;
  Line& headings = lines[lineCount++];
  headings = Line{};
  for (int c = 0; c < kColumns; ++c) std::snprintf(headings.cell[c], kCellSize, "%s", kHeadings[c]);
  for (int r = 0; r < count; ++r) {
    Line& own = lines[lineCount++];
    own = Line{};
    ownLine(own, rows[r], options);
    if (options.comparison && rows[r].classic != nullptr) {
      Line& classic = lines[lineCount++];
      classic = Line{};
      comparisonLine(classic, *rows[r].classic, options);
    }
  }
  return lineCount;
}

// One line, its cells in the columns shown and as wide as width gives; a
// remark takes the place of the sums, and a note follows in parentheses.
void writeLine(Console& console, const Line& line, const bool* shown, const int* width) {
  // The last column written: a line ends without trailing blanks.
  int last = -1;
  for (int c = 0; c < kColumns; ++c)
    if (shown[c] && line.cell[c][0] != '\0') last = c;
  if (line.remark[0] != '\0') last = kEccessoColumn;
  bool first = true;
  for (int c = 0; c <= last; ++c) {
    if (!shown[c]) continue;
    if (!first) writeBlanks(console, kGap);
    first = false;
    if (c == kEccessoColumn && line.remark[0] != '\0') {
      console.writeText(line.remark);
      break;
    }
    const bool leftAligned = c == kLabelColumn;
    // The last cell of a line needs no blanks behind it.
    writeCell(console, line.cell[c], c == last && leftAligned ? 0 : width[c], leftAligned);
  }
  if (line.note[0] != '\0') {
    writeBlanks(console, kGap);
    console.writeText("(");
    console.writeText(line.note);
    console.writeText(")");
  }
  console.writeText("\n");
}

}  // namespace

void writePartsTable(Console& console, const PartsRow* rows, int count, const PartsTableOptions& options) {
  bool shown[kColumns];
  std::fill(shown, shown + kColumns, true);
  shown[kLabelColumn] = shown[kAbscissaeColumn] = options.comparison;
  shown[kErrorColumn] = options.theoreticalValueKnown;

  // On the heap: a table of many rows would take a large stack frame.
  std::vector<Line> lines(2 * kMostTableRows + 1);
  const int lineCount = tableLines(rows, std::min(count, kMostTableRows), options, lines);

  int width[kColumns] = {};
  for (int l = 0; l < lineCount; ++l)
    for (int c = 0; c < kColumns; ++c)
      width[c] = std::max(width[c], static_cast<int>(std::strlen(lines[l].cell[c])));

  for (int l = 0; l < lineCount; ++l) writeLine(console, lines[l], shown, width);
  if (options.comparison) {
    console.writeText("\n");
    console.writeText(kComparisonLegend);
    console.writeText("\n");
  }
}
