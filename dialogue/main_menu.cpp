#include "dialogue/main_menu.h"

#include "console/number_reading.h"
#include "dialogue/ctrl.h"
#include "dialogue/integration_run.h"
#include "editor/entry_loop.h"

namespace {

void showMainMenu(Console& console) {
  console.writeText("\t\t METODO DI NEWTON PER L'INTEGRAZIONE NUMERICA\n\n");
  console.writeText("\t1)Inserimento della funzione.\n");
  console.writeText("\t2)Risoluzione Tramite metodo di Newton -Rettagoli.\n");
  console.writeText("\t3)Termina Programma.\n");
  console.writeText("\nQuale opzione vuoi eseguire:");
}

}  // namespace

void mainMenuLoop(Console& console, DialogueState& s) {
  for (;;) {
    s.controllo = 0;
    console.clearScreen();
    showMainMenu(console);
    console.readWord(s.Input);
    if (ctrl(s.Input) == 1) {
      // The screen is cleared at once: the user only sees the menu again.
      console.writeText("Valore non valido");
      s.controllo = 1;
    } else if (int option = wordIntValue(s.Input); option < 1 || option > 3) {
      console.writeText("Valore non supportato");
      s.controllo = 1;
      console.waitKey();
    }
    if (s.controllo == 1) continue;

    s.scelta = wordIntValue(s.Input);
    if (s.scelta == 1) {
      entryLoop(console, s);
    } else if (s.scelta == 2) {
      if (s.ins == 1) {
        integrationRun(console, s);
      } else {
        console.writeText("\n\n\tDevi prima inserire la funzione!!");
        console.waitKey();
      }
    }
    if (s.scelta == 3) {
      console.writeText("\n\nArrivederci e Grazie");
      console.waitKey();
      return;
    }
  }
}
