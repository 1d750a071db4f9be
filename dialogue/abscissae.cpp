#include "dialogue/abscissae.h"

long long countAbscissae(float a, float b, float passo) {
  long long count = 0;
  for (float ind = a; !(ind > b); ++count) {
    float next = ind + passo;
    if (!(next > ind)) return -1;  // also for a step that is NaN
    ind = next;
  }
  return count;
}

int fillAbscissae(float& ind, float b, float passo, float* out, int capacity) {
  int count = 0;
  while (count < capacity && !(ind > b)) {
    out[count++] = ind;
    ind = ind + passo;
  }
  return count;
}
