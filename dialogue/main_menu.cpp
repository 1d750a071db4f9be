/*
 * Runs the menu as a loop that redraws on a cleared screen each turn and returns only on option 3,
 * with the shared state carrying the function from option 1 to option 2.
 */
#include "dialogue/main_menu.h"

#include "console/choice.h"
#include "dialogue/integration_run.h"
#include "editor/entry_loop.h"

namespace {

void showMainMenu(Console& console) {
  console.writeText("\t\t METODO DI NEWTON PER L'INTEGRAZIONE NUMERICA\n\n");
  console.writeText("\t1)Inserimento della funzione.\n");
  console.writeText("\t2)Risoluzione Tramite metodo di Newton -Rettangoli.\n");
  console.writeText("\t3)Termina Programma.\n");
  console.writeText("\nQuale opzione vuoi eseguire:");
}

}  // namespace

void mainMenuLoop(Console& console, DialogueState& s) {
  for (;;) {
    console.clearScreen();
    showMainMenu(console);
    // A refused word only brings the menu back.
    const int choice = readChoice(console, 1, 3);
    if (choice == 1) {
      entryLoop(console, s.entry);
      // Reached only when entryLoop returns, so an entry cut short by an exception leaves the flag
      // as it was.
      s.functionEntered = true;
    } else if (choice == 2) {
      // Can already be true on the first turn, when main entered a function from the command line.
      if (s.functionEntered) {
        integrationRun(console, s);
      } else {
        console.writeText("\n\n\tDevi prima inserire la funzione!!");
        // Without this wait the next turn's clearScreen would wipe the message at once.
        console.waitKey();
      }
    } else if (choice == 3) {
      console.writeText("\n\nArrivederci e Grazie");
      console.waitKey();
      return;
    }
  }
}
