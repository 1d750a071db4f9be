/*
 * Compares whole tables from writePartsTable with the expected text, character for character. Rows
 * and float results are filled in by hand, and table() runs the writer on a ScriptedConsole and
 * returns its recording. Since the sums are typed in rather than integrated, the tests pin down
 * layout, wording and number format.
 */
#include "report/parts_table.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/scripted_console.h"

namespace {

// The failed points, the comparison and the error fields keep their defaults; a test that needs
// them sets them afterwards.
PartsRow row(const char* parts, long long abscissae, float step, float eccesso, float difetto, float medio) {
  PartsRow r;
  r.parts = parts;
  r.abscissae = abscissae;
  r.results.step = step;
  r.results.eccesso = eccesso;
  r.results.difetto = difetto;
  r.results.medio = medio;
  return r;
}

ClassicResults classic(long long points, float eccesso, float difetto, float medio) {
  ClassicResults c;
  c.points = points;
  c.eccesso = eccesso;
  c.difetto = difetto;
  c.medio = medio;
  return c;
}

std::string table(const PartsRow* rows, int count, const PartsTableOptions& options) {
  ScriptedConsole console("");
  writePartsTable(console, rows, count, options);
  return console.output();
}

}  // namespace

TEST(PartsTable, OneRowPerNumberOfPartsInTheOrderGiven) {
  const PartsRow rows[] = {
      row("10", 11, 0.1f, 0.55f, 0.45f, 0.5f),
      row("4", 5, 0.25f, 0.625f, 0.375f, 0.5f),
      row("3", 4, 0.33333334f, 0.6666666f, 0.3333333f, 0.5f),
  };
  // Each column is as wide as its widest cell, heading included: 10 is padded to the five
  // characters of parti, while 0.33333334f, printed as 0.333333, widens passo to eight.
  EXPECT_EQ(table(rows, 3, {}),
            "parti     passo   Eccesso   Difetto  Medio\n"
            "   10       0.1      0.55      0.45    0.5\n"
            "    4      0.25     0.625     0.375    0.5\n"
            "    3  0.333333  0.666667  0.333333    0.5\n");
}

// The comparison adds a labelled line of float arithmetic under every row,
// and the counts of abscissae; a float walk that stalls says so in place of
// its sums, failed points after them.
TEST(PartsTable, FloatLinesStalledWalksAndNotes) {
  PartsRow rows[3] = {row("10", 11, 0.1f, 2.501388f, 2.417241f, 2.459315f),
                      row("1000000000", 1000000001, 1e-9f, 2.459698f, 2.459698f, 2.459698f),
                      row("4", 5, 0.25f, 0.625f, 0.375f, 0.5f)};
  rows[0].results.errorDefined = rows[1].results.errorDefined = rows[2].results.errorDefined = true;
  rows[0].results.error = 0.015677f;
  rows[1].results.error = 9.874728e-05f;
  rows[2].results.error = 0;
  rows[2].failedPoints = 2;
  ClassicResults ten = classic(10, 2.217241f, 2.138908f, 2.178075f);
  ten.errorDefined = true;
  ten.error = 11.449579f;
  // Only the flag is set: the expected line leaves the count blank and has the message instead of
  // sums and error.
  ClassicResults stalled;
  stalled.stalled = true;
  ClassicResults failing = classic(5, 0.625f, 0.375f, 0.5f);
  failing.errorDefined = true;
  failing.failed = 1;
  // The rows hold plain pointers, so these locals must outlive the call to table().
  rows[0].classic = &ten;
  rows[1].classic = &stalled;
  rows[2].classic = &failing;
  PartsTableOptions options;
  options.theoreticalValueKnown = true;
  options.intT = 2.4597f;
  options.comparison = true;
  // Both lines of a row carry their own counts: 11 against 10 abscissae in the first row, 2 failed
  // points against 1 in the last. The recording is UTF-8, so the legend's code page 437 byte 0x82
  // appears as C3 A9.
  EXPECT_EQ(table(rows, 3, options),
            "     parti  calcolo  passo     ascisse   Eccesso   Difetto     Medio    Errore (%)\n"
            "        10  esatto     0.1          11  2.501388  2.417241  2.459315      0.015677\n"
            "            float                   10  2.217241  2.138908  2.178075     11.449579\n"
            "1000000000  esatto   1e-09  1000000001  2.459698  2.459698  2.459698  9.874728e-05\n"
            "            float                       il passo non fa avanzare l'ascissa fino a b\n"
            "         4  esatto    0.25           5     0.625     0.375       0.5             0  (2 punti con errore, contati 0)\n"
            "            float                    5     0.625     0.375       0.5             0  (1 punto con errore, contato 0)\n"
            "\n"
            "esatto: le ascisse a + k*(b - a)/n e le somme esatte, ogni numero arrotondato una volta\n"
            "float:  le stesse somme in aritmetica float: le ascisse x <- x + passo in float finch\xC3\xA9\n"
            "        x non supera b, i valori sommati in un float nel loro ordine\n");
}

TEST(PartsTable, NoErrorAgainstATheoreticalValueOfZero) {
  const PartsRow rows[] = {row("4", 5, 0.25f, 0.625f, 0.375f, 0.5f)};
  PartsTableOptions options;
  options.theoreticalValueKnown = true;
  // With intT left at 0 and errorDefined not set, words replace the number and widen the column.
  EXPECT_EQ(table(rows, 1, options),
            "parti  passo  Eccesso  Difetto  Medio       Errore (%)\n"
            "    4   0.25    0.625    0.375    0.5  non calcolabile\n");
}
