#include "editor/entry_loop.h"

#include "console/number_reading.h"
#include "dialogue/ctrl.h"
#include "editor/element_step.h"
#include "editor/menu.h"
#include "editor/to_give.h"
#include "evaluator/text.h"

namespace {

void showText(Console& console, DialogueState& s) {
  for (s.i = 0; s.i < s.lung; ++s.i) console.writeChar(s.funzione[s.i]);
}

// Reads one element code; 0 when the word was refused (message printed).
int readElementCode(Console& console, DialogueState& s) {
  console.writeText("\n\nQuale elemento vuoi inserire:");
  console.readWord(s.Input);
  if (ctrl(s.Input) == 1) {
    // No wait: the screen is redrawn at once.
    console.writeText("Valore non valido");
    s.controllo = 1;
    return 0;
  }
  const int code = wordIntValue(s.Input);
  if (code < kFirstElement || code > kLastElement) {
    console.writeText("Valore non supportato");
    s.controllo = 1;
    console.waitKey();
    return 0;
  }
  return code;
}

}  // namespace

void entryLoop(Console& console, DialogueState& s) {
  // Every entry starts a new function; the one entered before is lost.
  azzVet(s.funzione);
  s.lung = 0;
  s.ParOpen = 0;
  s.ParClos = 0;
  for (;;) {
    s.controllo = 0;
    console.clearScreen();
    menu(console, s.ParOpen, s.ParClos);
    showText(console, s);
    const int code = readElementCode(console, s);
    if (code == 0) continue;
    s.esci = enterElement(console, s.funzione, s.lung, code, s.ParOpen, s.ParClos);
    if (s.esci == kFinished) break;
  }
  s.ins = 1;
}
