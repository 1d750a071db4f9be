#include "editor/element_step.h"

#include "editor/ctrl_irt.h"
#include "editor/to_give.h"

int enterElement(Console& console, char* funz, int& lung, int code, int& ParOpen, int& ParClos) {
  const int oldI = lung;
  const int esci = toGive(console, funz, lung, code, ParOpen, ParClos);
  if (esci == kFinished) return esci;

  const int ok = ctrlIRT(console, lung, funz, esci, ParOpen, ParClos);
  if (ok == 1) {
    // What the element wrote stays beyond the text; the next element overwrites it.
    lung = oldI;
    console.waitKey();
  } else if (esci == kWritten) {
    ++lung;
  }
  return esci;
}
