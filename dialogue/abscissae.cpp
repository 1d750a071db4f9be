#include "dialogue/abscissae.h"

bool abscissaeReachPastB(float a, float b, float passo) {
  for (float ind = a; !(ind > b);) {
    float next = ind + passo;
    if (!(next > ind)) return false;  // also false for a step that is NaN
    ind = next;
  }
  return true;
}

int fillAbscissae(float& ind, float b, float passo, float* out, int capacity) {
  int count = 0;
  while (count < capacity && !(ind > b)) {
    out[count++] = ind;
    ind = ind + passo;
  }
  return count;
}
