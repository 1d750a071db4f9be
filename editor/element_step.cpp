/*
 * Runs one palette code through toGive and then ctrlIRT, undoing the length when the rules object.
 */
#include "editor/element_step.h"

#include "editor/ctrl_irt.h"
#include "editor/to_give.h"

int enterElement(Console& console, char* funz, int& lung, int code, int& ParOpen, int& ParClos) {
  const int before = lung;
  const int written = toGive(console, funz, lung, code, ParOpen, ParClos);
  if (written == kFinished) return kEntryFinished;
  if (written == kRefused) return kElementRefused;

  if (ctrlIRT(console, lung, funz, written, ParOpen, ParClos) == 1) {
    // What the element wrote stays beyond the text; the next element overwrites it.
    lung = before;
    console.waitKey();
    return kElementRefused;
  }
  // toGive left lung on the element's last character: after "x+", "sen(" fills 2 to 5, so the
  // length becomes 6.
  ++lung;
  return kElementKept;
}

int enterElement(Console& console, FunctionEntry& entry, int code) {
  return enterElement(console, entry.funzione, entry.lung, code, entry.ParOpen, entry.ParClos);
}
