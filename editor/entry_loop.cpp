#include "editor/entry_loop.h"

#include "console/choice.h"
#include "editor/element_step.h"
#include "editor/menu.h"
#include "editor/to_give.h"

void entryLoop(Console& console, FunctionEntry& entry) {
  // Every entry starts a new function; the one entered before is lost.
  clearEntry(entry);
  for (;;) {
    console.clearScreen();
    menu(console, entry.ParOpen, entry.ParClos);
    writeFunction(console, entry);
    console.writeText("\n\nQuale elemento vuoi inserire:");
    // A refused word brings the screen back at once.
    const int code = readChoice(console, kFirstElement, kLastElement);
    if (code == kNoChoice) continue;
    if (enterElement(console, entry, code) == kEntryFinished) return;
  }
}
