#include "dialogue/abscissae.h"

bool abscissaeReachPastB(float a, float b, float passo) {
  for (float ind = a; !(ind > b);) {
    float next = ind + passo;
    if (!(next > ind)) return false;  // also false for a step that is NaN
    ind = next;
  }
  return true;
}

long long countAbscissae(float a, float b, float passo) {
  long long count = 0;
  for (float ind = a; !(ind > b); ind = ind + passo) ++count;
  return count;
}
