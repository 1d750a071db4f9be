#include "console/terminal_console.h"
#include "dialogue/main_menu.h"
#include "dialogue/state.h"

int main() {
  TerminalConsole console;
  DialogueState state;
  mainMenuLoop(console, state);
  console.flush();
  return 0;
}
