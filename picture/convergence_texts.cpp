/*
 * Puts a table's picture into Italian words: small pieces such as the interval, a list or a line's
 * name are joined into titles, notes and a heading. The notes take the longest path: for each
 * reason, the rows that each line leaves out are gathered, lines with equal rows are grouped, and
 * the groups are joined into one sentence. An empty string or list means there is nothing to say.
 */
#include "picture/convergence_texts.h"

#include <algorithm>
#include <cstring>

namespace {

std::string interval(const ConvergenceTable& table) { return " da " + floatText(table.a) + " a " + floatText(table.b); }

// "A", "A e B", "A, B e C".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t k = 0; k < items.size(); ++k) {
    // The separator goes before an item, chosen by whether that item is the last: of three, the
    // second gets a comma and the third " e "; a single item gets none.
    if (k > 0) text += k + 1 == items.size() ? " e " : ", ";
    text += items[k];
  }
  return text;
}

std::string lineName(const ConvergenceSeries& s) {
  return std::string(ruleName(s.rule)) + (s.inFloat ? " in float" : "");
}

const char* reasonText(LeftOutReason reason) {
  switch (reason) {
    case kZeroError:
      return "Errore nullo, fuori dalla scala logaritmica: ";
    case kNotFinite:
      return "Valori non rappresentabili, non disegnati: ";
    // A stalled walk has a sentence of its own in leftOutNotes, so it needs no opening here.
    case kWalkStalled:
      break;
  }
  return "";
}

// The rows a line leaves out for reason.
std::vector<long long> leftOutFor(const ConvergenceSeries& s, LeftOutReason reason) {
  std::vector<long long> parts;
  // Rows keep the order they have in leftOut; leftOutNotes compares these lists whole, so the
  // order counts there.
  for (int k = 0; k < s.leftOutCount; ++k)
    if (s.leftOut[k].reason == reason) parts.push_back(s.leftOut[k].parts);
  return parts;
}

}  // namespace

std::string convergenceTitle(const ConvergenceTable& table) {
  return "Integrale definito di f(x) = " + utf8Text(table.funzione, table.lung) + interval(table) +
         ", al crescere del numero di parti";
}

std::string convergenceDocumentTitle(const ConvergenceTable& table) {
  return "Integrale di " + utf8Text(table.funzione, table.lung) + interval(table) + " al crescere del numero di parti";
}

const char* ruleName(ConvergenceRule rule) {
  switch (rule) {
    case kRuleExcess:
      return "Per Eccesso";
    case kRuleDefect:
      return "Per Difetto";
    case kRuleMean:
      return "Medio";
  }
  return "";
}

std::string partsListText(const std::vector<long long>& parts) {
  std::vector<std::string> numbers;
  for (long long p : parts) numbers.push_back(std::to_string(p));
  // The singular is for the one list {1}: 1 and 10 together take the plural. The size is tested
  // first, so an empty list never reads parts[0].
  return listed(numbers) + (parts.size() == 1 && parts[0] == 1 ? " parte" : " parti");
}

std::vector<std::string> leftOutNotes(const ConvergenceLines& lines) {
  std::vector<std::string> notes;
  for (int r = 0; r < kLeftOutReasons; ++r) {
    const LeftOutReason reason = static_cast<LeftOutReason>(r);
    // Lines that leave out the same rows, in the order of the legend.
    std::vector<std::vector<long long>> rows;
    std::vector<std::vector<std::string>> names;
    for (int s = 0; s < lines.count; ++s) {
      const std::vector<long long> parts = leftOutFor(lines.series[s], reason);
      if (parts.empty()) continue;
      // rows and names run in parallel: a list seen before adds the line's name at the same index,
      // a new one opens a group.
      const auto same = std::find(rows.begin(), rows.end(), parts);
      if (same == rows.end()) {
        rows.push_back(parts);
        names.push_back({lineName(lines.series[s])});
      } else {
        names[same - rows.begin()].push_back(lineName(lines.series[s]));
      }
    }
    if (rows.empty()) continue;
    if (reason == kWalkStalled) {
      // A walk that stalls leaves out the row of all three float lines.
      notes.push_back("Con " + partsListText(rows[0]) +
                      " il passo in float non fa avanzare l'ascissa fino a b: nessun punto in float");
      continue;
    }
    std::string note = reasonText(reason);
    for (std::size_t g = 0; g < rows.size(); ++g)
      note += (g > 0 ? "; " : "") + listed(names[g]) + " con " + partsListText(rows[g]);
    notes.push_back(note);
  }
  return notes;
}

std::string zeroTheoreticalNote(const ConvergenceTable& table) {
  if (!table.hasTheoretical || table.intT != 0) return "";
  return "Con il valore teorico 0 l'errore percentuale non \u00E8 calcolabile: si mostrano i risultati";
}

std::string lastRowHeading(const ConvergenceTable& table) {
  // A table without rows gives 0 parts here instead of reading before the first row.
  const long long parts = table.count > 0 ? table.row[table.count - 1].parts : 0;
  return "Ultima riga della tabella (" + partsListText({parts}) + "):";
}
