/*
 * Compares the Italian texts, character by character, with the expected ones, on tables and lines
 * filled in by hand, with no integration run. leaveOut sets up one line's left-out rows; the notes
 * test first empties every line, then gives each its rows and checks the grouping and the order of
 * the notes.
 */
#include "picture/convergence_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(ConvergenceTexts, TitlesNameTheFunctionAndTheInterval) {
  ConvergenceTable t;
  // Eight bytes, the accented letter being one of them, so lung is 8; in UTF-8 that letter takes
  // two.
  t.funzione = "sen(x)+\x82";  // code page 437: an e with an acute accent
  t.lung = 8;
  t.a = 0;
  t.b = 1.5f;
  t.count = 2;
  // With count 2 the heading reads row[1]; row[0] keeps its default of 1 part.
  t.row[1].parts = 1000;
  EXPECT_EQ(convergenceTitle(t),
            "Integrale definito di f(x) = sen(x)+\u00E9 da 0 a 1.5, al crescere del numero di parti");
  EXPECT_EQ(convergenceDocumentTitle(t), "Integrale di sen(x)+\u00E9 da 0 a 1.5 al crescere del numero di parti");
  EXPECT_EQ(lastRowHeading(t), "Ultima riga della tabella (1000 parti):");
  t.row[1].parts = 1;
  EXPECT_EQ(lastRowHeading(t), "Ultima riga della tabella (1 parte):");
}

TEST(ConvergenceTexts, ListsOfParts) {
  EXPECT_EQ(partsListText({1}), "1 parte");
  EXPECT_EQ(partsListText({10}), "10 parti");
  EXPECT_EQ(partsListText({1, 10}), "1 e 10 parti");
  EXPECT_EQ(partsListText({10, 100, 1000}), "10, 100 e 1000 parti");
}

void leaveOut(ConvergenceSeries& s, ConvergenceRule rule, bool inFloat, std::vector<LeftOutRow> rows) {
  s.rule = rule;
  s.inFloat = inFloat;
  s.leftOutCount = static_cast<int>(rows.size());
  for (int k = 0; k < s.leftOutCount; ++k) s.leftOut[k] = rows[k];
}

// A note for each reason, naming the lines and their rows, lines that leave
// out the same rows together; a stalled walk once for the float lines; no
// note where nothing is left out.
TEST(ConvergenceTexts, NotesTellTheRowsLeftOut) {
  ConvergenceLines lines;
  lines.count = 2 * kRules;
  // The first kRules lines are the exact ones, the rest those in float, each rule in the same
  // place within its half.
  for (int s = 0; s < lines.count; ++s)
    leaveOut(lines.series[s], static_cast<ConvergenceRule>(s % kRules), s >= kRules, {});
  EXPECT_TRUE(leftOutNotes(lines).empty());

  leaveOut(lines.series[0], kRuleExcess, false, {{7, kNotFinite}});
  leaveOut(lines.series[1], kRuleDefect, false, {{7, kNotFinite}});
  leaveOut(lines.series[2], kRuleMean, false, {{10, kZeroError}, {100, kZeroError}});
  // This line has two reasons, so it counts in two notes: grouped by its row 10 in one, by
  // 100000000 in the other.
  leaveOut(lines.series[3], kRuleExcess, true, {{10, kZeroError}, {100000000, kWalkStalled}});
  leaveOut(lines.series[4], kRuleDefect, true, {{100000000, kWalkStalled}});
  leaveOut(lines.series[5], kRuleMean, true, {{100000000, kWalkStalled}});
  const std::vector<std::string> want = {
      "Errore nullo, fuori dalla scala logaritmica: Medio con 10 e 100 parti; Per Eccesso in float con 10 parti",
      "Valori non rappresentabili, non disegnati: Per Eccesso e Per Difetto con 7 parti",
      "Con 100000000 parti il passo in float non fa avanzare l'ascissa fino a b: nessun punto in float",
  };
  EXPECT_EQ(leftOutNotes(lines), want);
}

TEST(ConvergenceTexts, ATheoreticalValueOfZeroIsTold) {
  ConvergenceTable t;
  // intT is 0 by default too, so the flag alone keeps the note away.
  EXPECT_EQ(zeroTheoreticalNote(t), "");
  t.hasTheoretical = true;
  t.intT = 2;
  EXPECT_EQ(zeroTheoreticalNote(t), "");
  t.intT = 0;
  EXPECT_EQ(zeroTheoreticalNote(t),
            "Con il valore teorico 0 l'errore percentuale non \u00E8 calcolabile: si mostrano i risultati");
}

}  // namespace
