#include "dialogue/integration_run.h"

#include <cmath>

#include "console/number_reading.h"
#include "dialogue/abscissae.h"
#include "dialogue/ctrl.h"
#include "evaluator/point_eval.h"

namespace {

// The decimal value of the word in Input, unrounded (64-bit significand).
long double typedValue(const DialogueState& s) { return readDecimal(s.Input); }

// A typed bound or theoretical value must have a float: the question is asked
// again when it has none.
bool fitsFloat(Console& console, const DialogueState& s) {
  if (std::isfinite(static_cast<float>(typedValue(s)))) return true;
  console.writeText("\nValore fuori dall'intervallo consentito");
  return false;
}

void askLowerBound(Console& console, DialogueState& s) {
  do {
    console.writeText("\nInserisci  a-->");
    console.readWord(s.Input);
    s.controllo = ctrl(s.Input) != 0 || !fitsFloat(console, s);
  } while (s.controllo);
  s.a = static_cast<float>(typedValue(s));
}

void askUpperBound(Console& console, DialogueState& s) {
  do {
    console.writeText("\n\na =");
    console.writeFloat(s.a);
    console.writeText("\n\nInserisci  b(N.B.  b > a) -->");
    console.readWord(s.Input);
    s.controllo = ctrl(s.Input) != 0 || !fitsFloat(console, s);
    if (!s.controllo && !(typedValue(s) > s.a)) {
      console.writeText("\nb deve essere maggiore di a");
      s.controllo = 1;
    }
  } while (s.controllo);
  s.b = static_cast<float>(typedValue(s));
}

// Leaves the accepted word in Input: the step is computed from it again.
void askNumberOfParts(Console& console, DialogueState& s) {
  do {
    console.writeText("\n\nInserisci il numero di parti in cui vuoi divere l'intervallo:-->");
    console.readWord(s.Input);
    s.controllo = ctrl(s.Input);
    if (!s.controllo && !(typedValue(s) > 0)) {
      console.writeText("\nb deve essere maggiore di 0");
      s.controllo = 1;
    }
  } while (s.controllo);
}

void askWhetherTheoreticalValueIsKnown(Console& console, DialogueState& s) {
  do {
    console.writeText("\n\nConosci il valore teorico dell'integrale?\n1. Si   2. No  --->  ");
    console.readWord(s.Input);
    s.controllo = 0;
    if (ctrl(s.Input) == 1) {
      console.writeText("Valore non valido");
      s.controllo = 1;
    } else if (int answer = wordIntValue(s.Input); answer < 1 || answer > 2) {
      console.writeText("Valore non supportato");
      console.waitKey();
      s.controllo = 1;
    }
  } while (s.controllo);
  s.yesorno = wordIntValue(s.Input);
}

void askTheoreticalValue(Console& console, DialogueState& s) {
  do {
    console.writeText("\n\nInserisci  il valore teorico dell'integrale-->");
    console.readWord(s.Input);
    s.controllo = ctrl(s.Input) != 0 || !fitsFloat(console, s);
  } while (s.controllo);
  s.intT = static_cast<float>(typedValue(s));
}

void printHeading(Console& console, DialogueState& s) {
  console.clearScreen();
  console.writeText("\n\n   L'integrale definito da ");
  console.writeFloat(s.a);
  console.writeText(" a ");
  console.writeFloat(s.b);
  console.writeText(" di\n\n ");
  for (s.i = 0; s.i < s.lung; ++s.i) console.writeChar(s.funzione[s.i]);
  console.writeText("\n\n  Utilizzando un passo uguale a ");
  console.writeFloat(s.h);
}

// The evaluation loop: f at every abscissa from a while it is not above b,
// summed in their order. The abscissae are taken in blocks.
void evaluateAbscissae(Console& console, DialogueState& s, float passo) {
  constexpr int kBlock = 4096;
  float abscissae[kBlock];
  s.som = 0;
  float ind = s.a;
  while (int count = fillAbscissae(ind, s.b, passo, abscissae, kBlock)) {
    for (int k = 0; k < count; ++k) {
      s.y = fx(console, s.funzione, s.lung, abscissae[k]);
      if (abscissae[k] == s.a) s.prim = s.y;
      s.som = s.som + s.y;
    }
  }
  s.ulti = s.y;
}

void printResults(Console& console, const DialogueState& s, float passo) {
  // Each product is formed afresh at extended precision for every line that
  // uses it; only the printed value is rounded to float.
  const long double som = s.som;
  const long double eccesso = (som - s.prim) * passo;
  const long double difetto = (som - s.ulti) * passo;
  const long double medio = (eccesso + difetto) / 2.0L;
  console.writeText("\n\nIntegrale definito per Eccesso =");
  console.writeFloat(static_cast<float>(eccesso));
  console.writeText("\n\nIntegrale definito per Difetto =");
  console.writeFloat(static_cast<float>(difetto));
  console.writeText("\n\nIntegrale Medio =");
  console.writeFloat(static_cast<float>(medio));
  if (s.yesorno != 1) return;
  console.writeText("\n\nIntegrale inserito dall'utente =");
  console.writeFloat(s.intT);
  console.writeText("\n\nErrore Riscontrato =");
  if (s.intT == 0) {
    // The error is relative to the theoretical value: there is none for 0.
    console.writeText("non calcolabile (valore teorico nullo)");
    return;
  }
  console.writeFloat(static_cast<float>(100.0L - (medio * 100.0L) / s.intT));
}

}  // namespace

void integrationRun(Console& console, DialogueState& s) {
  askLowerBound(console, s);
  console.clearScreen();
  askUpperBound(console, s);
  console.clearScreen();

  console.writeText("\n\nIntegrale definito da ");
  console.writeText("\na =");
  console.writeFloat(s.a);
  console.writeText("\nb =");
  console.writeFloat(s.b);
  askNumberOfParts(console, s);
  s.h = static_cast<float>((static_cast<long double>(s.b) - s.a) / typedValue(s));
  askWhetherTheoreticalValueIsKnown(console, s);
  if (s.yesorno == 1) askTheoreticalValue(console, s);

  printHeading(console, s);
  const float passo = s.h;
  if (!abscissaeReachPastB(s.a, s.b, passo)) {
    console.writeText("\n\nPasso troppo piccolo: l'ascissa non avanza fino a b.");
  } else {
    evaluateAbscissae(console, s, passo);
    printResults(console, s, passo);
  }
  console.waitKey();
}
