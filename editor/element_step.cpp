/*
 * Appends one element to the text, then tests it in place, so that a refusal only has to move
 * length back.
 */
#include "editor/element_step.h"

#include "editor/insertion_rules.h"
#include "editor/write_element.h"

int enterElement(Console& console, char* text, int& length, int code, int& open, int& close) {
  const int before = length;
  const int written = writeElement(console, text, length, code, open, close);
  if (written == kFinished) return kEntryFinished;
  if (written == kRefused) return kElementRefused;

  if (refusedByInsertionRules(console, length, text, written, open, close)) {
    // What the element wrote stays beyond the text; the next element overwrites it.
    length = before;
    console.waitKey();
    return kElementRefused;
  }
  // writeElement leaves length on the last character written: "sen(" in an empty text gives 3, and
  // this makes it 4.
  ++length;
  return kElementKept;
}

int enterElement(Console& console, FunctionEntry& entry, int code) {
  return enterElement(console, entry.funzione, entry.lung, code, entry.ParOpen, entry.ParClos);
}
