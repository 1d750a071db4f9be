/*
 * Writes the comparison block in a fixed order: heading, abscissa counts, failed points if there
 * were some, the three sums, then the error. It stops early when the comparison was not computed
 * or no theoretical value is known.
 */
#include "dialogue/comparison_report.h"

#include <cstdio>

void writeComparison(Console& out, const SecondOpinion& second, bool theoreticalValueKnown,
                     float intT) {
  char count[64];
  out.writeText("\n\nConfronto: ascisse esatte a + k*passo, somma compensata in precisione estesa");
  if (!second.computed) {
    out.writeText("\n\n  Troppe ascisse per il confronto");
    return;
  }
  // A negative count marks a run whose walk does not get to b, so words take the place of the
  // number.
  if (second.faithfulAbscissae < 0) {
    std::snprintf(count, sizeof count, "%lld (il calcolo non arriva a b)", second.exactAbscissae);
  } else {
    std::snprintf(count, sizeof count, "%lld (il calcolo ne ha prese %lld)",
                  second.exactAbscissae, second.faithfulAbscissae);
  }
  out.writeText("\n\n  Ascisse: ");
  out.writeText(count);
  if (second.failedPoints > 0) {
    std::snprintf(count, sizeof count, "%lld", second.failedPoints);
    out.writeText("\n\n  Punti con errore, contati 0: ");
    out.writeText(count);
  }
  out.writeText("\n\n  Integrale definito per Eccesso =");
  out.writeFloat(static_cast<float>(second.sums.eccesso));
  out.writeText("\n\n  Integrale definito per Difetto =");
  out.writeFloat(static_cast<float>(second.sums.difetto));
  out.writeText("\n\n  Integrale Medio =");
  out.writeFloat(static_cast<float>(second.sums.medio));
  if (!theoreticalValueKnown) return;
  out.writeText("\n\n  Errore Riscontrato =");
  // A percentage relative to 0 is undefined, so a text replaces it; -0 compares equal and lands
  // here too.
  if (intT == 0) {
    out.writeText("non calcolabile (valore teorico nullo)");
    return;
  }
  out.writeFloat(percentageError(second.sums.medio, intT));
}
