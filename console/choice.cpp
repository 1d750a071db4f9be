#include "console/choice.h"

#include "console/ctrl.h"
#include "base/number_reading.h"

int readChoice(Console& console, int first, int last) {
  char Input[kInputSize];
  console.readWord(Input);
  if (ctrl(Input) == 1) {
    console.writeText("Valore non valido");
    return kNoChoice;
  }
  const int choice = wordIntValue(Input);
  if (choice < first || choice > last) {
    console.writeText("Valore non supportato");
    console.waitKey();
    return kNoChoice;
  }
  return choice;
}
