/*
 * Pins the text of the parts table character by character, spacing included, so a changed heading,
 * number format or column width shows up as a failed comparison. Each test builds its rows by
 * hand, without running an integration, and passes them through a console that keeps what is
 * written. Columns are as wide as their widest cell, so changing one value in a row can shift
 * every expected line.
 */
#include "dialogue/parts_table.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/scripted_console.h"

namespace {

// som adds f over all the abscissae, prim and ulti are its first and last values. Each sum leaves
// out one end: 2.5, 0, 1 with step 0.25 give (2.5 - 0) * 0.25 = 0.625 and (2.5 - 1) * 0.25 =
// 0.375.
PartsRow row(const char* parts, float passo, long long abscissae, long double som, float prim,
             float ulti) {
  PartsRow r;
  r.parts = parts;
  r.passo = passo;
  r.abscissae = abscissae;
  r.sums = formRectangleSums(som, prim, ulti, passo);
  return r;
}

std::string table(const PartsRow* rows, int count, const PartsTableOptions& options,
                  int* stuck = nullptr) {
  ScriptedConsole console("");
  const int s = writePartsTable(console, rows, count, options);
  if (stuck) *stuck = s;
  return console.output();
}

}  // namespace

// f(x) = x on [0, 1]: 4 parts are exact; 3 parts reach b with the float sum
// 2 (the run's own example); 10 parts stop short of b.
TEST(PartsTable, OneRowPerNumberOfPartsInTheOrderGiven) {
  const PartsRow rows[] = {
      row("10", 0.1f, 10, 4.5000005f, 0, 0.9000001f),
      row("4", 0.25f, 5, 2.5f, 0, 1),
      row("3", 0.33333334f, 4, 2, 0, 1),
  };
  // With default options the abscissae counts set in the rows must not appear.
  EXPECT_EQ(table(rows, 3, {}),
            "parti     passo   Eccesso   Difetto  Medio\n"
            "   10       0.1      0.45      0.36  0.405\n"
            "    4      0.25     0.625     0.375    0.5\n"
            "    3  0.333333  0.666667  0.333333    0.5\n");
}

// The comparison adds a labelled line under every row and the counts of
// abscissae; a step that cannot advance and a comparison too large say so
// in place of their sums, failed points after them.
TEST(PartsTable, ComparisonLinesStuckRowsAndNotes) {
  SecondOpinion ten;
  ten.computed = true;
  ten.exactAbscissae = 11;
  ten.sums = formRectangleSums(5.5L, 0, 1, 0.1f);
  SecondOpinion huge;  // not computed
  SecondOpinion failing;
  failing.computed = true;
  failing.exactAbscissae = 5;
  failing.failedPoints = 1;
  failing.sums = formRectangleSums(2.5L, 0, 1, 0.25f);

  PartsRow rows[3] = {row("10", 0.1f, 10, 4.5000005f, 0, 0.9000001f), {}, {}};
  // The rows only point to the second opinions, which must live until the table is written.
  rows[0].second = &ten;
  rows[1].parts = "1e12";
  rows[1].passo = 1e-12f;
  rows[1].stuck = true;
  rows[1].second = &huge;
  // Replaces the whole row, so the failed points and the second opinion have to be set after it.
  rows[2] = row("4", 0.25f, 5, 2.5f, 0, 1);
  rows[2].failedPoints = 2;
  rows[2].second = &failing;
  PartsTableOptions options;
  options.theoreticalValueKnown = true;
  options.intT = 0.5f;
  options.comparison = true;
  int stuck = 0;
  // The error is positive when the mean is below intT: (0.5 - 0.405) / 0.5 is about 19%. The tiny
  // negative one comes from 0.1f lying just above 0.1.
  EXPECT_EQ(table(rows, 3, options, &stuck),
            "parti  calcolo    passo  ascisse  Eccesso  Difetto  Medio     Errore (%)\n"
            "   10  programma    0.1       10     0.45     0.36  0.405       18.99999\n"
            "       confronto              11     0.55     0.45    0.5  -1.490116e-06\n"
            " 1e12  programma  1e-12           passo troppo piccolo: l'ascissa non avanza fino a b\n"
            "       confronto                  troppe ascisse per il confronto\n"
            "    4  programma   0.25        5    0.625    0.375    0.5              0  (2 punti con errore, contati 0)\n"
            "       confronto               5    0.625    0.375    0.5              0  (1 punto con errore, contato 0)\n"
            "\n" +
                std::string(kComparisonLegend) + "\n");
  EXPECT_EQ(stuck, 1);
}

// intT keeps its default 0, which the percentage would divide by; the sums are still shown.
TEST(PartsTable, NoErrorAgainstATheoreticalValueOfZero) {
  const PartsRow rows[] = {row("4", 0.25f, 5, 2.5f, 0, 1)};
  PartsTableOptions options;
  options.theoreticalValueKnown = true;
  EXPECT_EQ(table(rows, 1, options),
            "parti  passo  Eccesso  Difetto  Medio       Errore (%)\n"
            "    4   0.25    0.625    0.375    0.5  non calcolabile\n");
}
