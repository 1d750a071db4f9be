/*
 * Writes a run's report in pieces to the console it is given and keeps no state, so the caller
 * decides which pieces appear and in what order. The heading builds on the title, and the results
 * take in the theoretical value and its error when there is one.
 */
#include "report/run_report.h"

void writeIntegralTitle(Console& console, const FunctionEntry& entry, float a, float b) {
  console.writeText("\n\n   L'integrale definito da ");
  console.writeFloat(a);
  console.writeText(" a ");
  console.writeFloat(b);
  console.writeText(" di\n\n ");
  writeFunction(console, entry);
}

void writeReportHeading(Console& console, const FunctionEntry& entry, float a, float b, float step) {
  writeIntegralTitle(console, entry, a, b);
  console.writeText("\n\n  Utilizzando un passo uguale a ");
  console.writeFloat(step);
}

void writeFailedPoint(Console& console) {
  // The space after \x8A ends the hex escape; a hex digit directly behind it would be read as part
  // of the character.
  console.writeText("\nSi \x8A verificato un errore durante i calcoli. Controllare la funzione e {a,b}\n");
  console.waitKey();
}

std::string failedPointsNote(long long failedPoints) {
  // Only 1 takes the singular; 0 would read "0 punti", but writeFailedPointsNote returns before
  // asking for it.
  const bool one = failedPoints == 1;
  return std::to_string(failedPoints) + (one ? " punto con errore, contato 0" : " punti con errore, contati 0");
}

void writeFailedPointsNote(Console& console, long long failedPoints) {
  if (failedPoints == 0) return;
  console.writeText("\n\n");
  console.writeText(failedPointsNote(failedPoints).c_str());
}

void writeTheoreticalValue(Console& console, float intT) {
  console.writeText("\n\nIntegrale inserito dall'utente =");
  console.writeFloat(intT);
}

void writeReportResults(Console& console, const RunResults& results, bool theoreticalValueKnown, float intT) {
  console.writeText("\n\nIntegrale definito per Eccesso =");
  console.writeFloat(results.eccesso);
  console.writeText("\n\nIntegrale definito per Difetto =");
  console.writeFloat(results.difetto);
  console.writeText("\n\nIntegrale Medio =");
  console.writeFloat(results.medio);
  if (!theoreticalValueKnown) return;
  writeTheoreticalValue(console, intT);
  console.writeText("\n\nErrore Riscontrato =");
  // The flag decides, not intT, so results.error is read only when it has a meaning.
  if (!results.errorDefined) {
    // The error is relative to the theoretical value: there is none for 0.
    console.writeText("non calcolabile (valore teorico nullo)");
    return;
  }
  console.writeFloat(results.error);
}
