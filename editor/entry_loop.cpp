#include "editor/entry_loop.h"

#include "console/choice.h"
#include "editor/element_step.h"
#include "editor/palette.h"
#include "editor/write_element.h"

void entryLoop(Console& console, FunctionEntry& entry) {
  // Every entry starts a new function; the one entered before is lost.
  clearEntry(entry);
  for (;;) {
    console.clearScreen();
    showPalette(console, entry.ParOpen, entry.ParClos);
    writeFunction(console, entry);
    console.writeText("\n\nQuale elemento vuoi inserire:");
    // A refused word brings the screen back at once.
    const int code = readChoice(console, kFirstElement, kLastElement);
    if (code == kNoChoice) continue;
    if (enterElement(console, entry, code) == kEntryFinished) return;
  }
}
