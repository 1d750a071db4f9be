/*
 * Writes the float walk's results from top to bottom with early exits: a stalled walk ends after
 * its remark, an unknown theoretical value ends the text before the error line, and an undefined
 * error puts words in place of the number.
 */
#include "report/comparison_report.h"

#include <cstdio>

#include "report/run_report.h"

void writeComparison(Console& out, const ClassicResults& classic, long long exactAbscissae,
                     bool theoreticalValueKnown) {
  // At most 63 bytes are needed: 20 for each long long, 22 of fixed text and the terminator.
  char count[96];
  out.writeText(
      "\n\nLe stesse somme in aritmetica float (ascisse x <- x + passo in float, valori sommati in un "
      "float):");
  if (classic.stalled) {
    out.writeText("\n\n  il passo non fa avanzare l'ascissa fino a b: in float le somme non si concludono");
    return;
  }
  std::snprintf(count, sizeof count, "%lld (quelle esatte sono %lld)", classic.points, exactAbscissae);
  out.writeText("\n\n  Ascisse: ");
  out.writeText(count);
  if (classic.failed > 0) {
    out.writeText("\n\n  ");
    out.writeText(failedPointsNote(classic.failed).c_str());
  }
  out.writeText("\n\n  Integrale definito per Eccesso =");
  out.writeFloat(classic.eccesso);
  out.writeText("\n\n  Integrale definito per Difetto =");
  out.writeFloat(classic.difetto);
  out.writeText("\n\n  Integrale Medio =");
  out.writeFloat(classic.medio);
  if (!theoreticalValueKnown) return;
  out.writeText("\n\n  Errore Riscontrato =");
  if (!classic.errorDefined) {
    out.writeText("non calcolabile (valore teorico nullo)");
    return;
  }
  out.writeFloat(classic.error);
}
