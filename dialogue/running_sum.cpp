#include "dialogue/running_sum.h"

#include <algorithm>

namespace {

void noteAdded(RunningSum& sum, const float* values, int count, float som) {
  if (count <= 0) return;
  if (sum.added == 0) sum.prim = values[0];
  sum.som = som;
  sum.ulti = values[count - 1];
  sum.added += count;
}

// Hot: the serial path of a run, the floor of its time on many cores. The
// walk and the sum are two independent chains of float additions; in one
// loop they overlap, and a point costs one addition latency instead of two.
// Locals keep both running values in registers. Writing the abscissae is
// left to the thread that evaluates them when that is another one: stores
// into lines another core has read cost more than the two additions.
// Measured with perf on the calling thread, 9,456,692 points of x on 15
// cores: 36 to 40 ms in this loop with the stores, 12 to 14 ms without,
// against 10 to 12 ms for tools/serial_floor's tight loop.
template <bool kWrite>
int addAndWalk(RunningSum& sum, const float* values, int count, float& ind, float b, float passo,
               float* out, int capacity) {
  float som = sum.som;
  float next = ind;
  const int both = std::min(count, capacity);
  int k = 0;
  for (; k < both; ++k) {
    if (next > b) break;
    if constexpr (kWrite) out[k] = next;
    next = next + passo;
    som = som + values[k];
  }
  int walked = k;
  // One of the two may go on past the other: the walk ends at b, and the
  // block added may be shorter or longer than the one walked.
  for (; k < count; ++k) som = som + values[k];
  for (; walked < capacity && !(next > b); ++walked) {
    if constexpr (kWrite) out[walked] = next;
    next = next + passo;
  }
  noteAdded(sum, values, count, som);
  ind = next;
  return walked;
}

}  // namespace

void addValues(RunningSum& sum, const float* values, int count) {
  // Hot (the last blocks of a run): one chain of dependent float additions,
  // one addition latency a point, the running value in a register; the
  // same loop as above without the walk.
  float som = sum.som;
  for (int k = 0; k < count; ++k) som = som + values[k];
  noteAdded(sum, values, count, som);
}

int addValuesWalking(RunningSum& sum, const float* values, int count, float& ind, float b,
                     float passo, float* out, int capacity) {
  return out ? addAndWalk<true>(sum, values, count, ind, b, passo, out, capacity)
             : addAndWalk<false>(sum, values, count, ind, b, passo, out, capacity);
}
