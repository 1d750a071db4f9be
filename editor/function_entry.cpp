/*
 * Resets an entry and prints its text, bounded by lung because blanks, not a NUL, follow it.
 */
#include "editor/function_entry.h"

void clearEntry(FunctionEntry& entry) {
  blankText(entry.funzione);
  entry.lung = 0;
  entry.ParOpen = 0;
  entry.ParClos = 0;
}

void writeFunction(Console& console, const FunctionEntry& entry) {
  for (int position = 0; position < entry.lung; ++position) {
    console.writeChar(entry.funzione[position]);
  }
}
