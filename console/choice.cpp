/*
 * Reads one word and filters it by form, then by range, before the number reaches the caller.
 */
#include "console/choice.h"

#include "console/number_check.h"
#include "base/number_reading.h"

int readChoice(Console& console, int first, int last) {
  char word[kInputSize];
  console.readWord(word);
  // An overlong word arrives from readWord() as an empty one and is refused here.
  if (!isPlainNumber(word)) {
    console.writeText("Valore non valido");
    return kNoChoice;
  }
  const int choice = wordIntValue(word);
  if (choice < first || choice > last) {
    console.writeText("Valore non supportato");
    console.waitKey();
    return kNoChoice;
  }
  return choice;
}
