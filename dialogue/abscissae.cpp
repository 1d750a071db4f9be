#include "dialogue/abscissae.h"

#include <algorithm>
#include <cmath>

long long countAbscissae(float a, float b, float passo) {
  long long count = 0;
  for (float ind = a; !(ind > b); ++count) {
    float next = ind + passo;
    if (!(next > ind)) return -1;  // also for a step that is NaN
    ind = next;
  }
  return count;
}

bool walkSurelyAdvances(float a, float b, float passo) {
  const float largest = std::max(std::fabs(a), std::fabs(b));
  // The spacing above the largest magnitude is the widest next to any
  // abscissa, and a step of more than half of it always reaches the next
  // float. The spacing is infinite at the top of the float range, and a NaN
  // step fails the test.
  const float spacing = std::nextafter(largest, INFINITY) - largest;
  return passo > spacing / 2;
}

long long estimateAbscissae(float a, float b, float passo) {
  const long double steps = (static_cast<long double>(b) - a) / passo;
  if (!(steps >= 0)) return 1;
  if (steps > 1e18L) return static_cast<long long>(1e18L);
  return static_cast<long long>(steps) + 1;
}

int fillAbscissae(float& ind, float b, float passo, float* out, int capacity) {
  // A local copy: out could alias ind, which would force every step through
  // memory.
  float next = ind;
  int count = 0;
  while (count < capacity && !(next > b)) {
    out[count++] = next;
    next = next + passo;
  }
  ind = next;
  return count;
}

int skipAbscissae(float& ind, float b, float passo, int capacity) {
  float next = ind;
  int count = 0;
  for (; count < capacity && !(next > b); ++count) next = next + passo;
  ind = next;
  return count;
}
