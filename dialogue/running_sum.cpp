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
// loop they overlap, and a point costs one addition latency instead of two
// (tools/bench_floor.sh measures the program against such a loop). Locals
// keep both running values in registers. Writing the abscissae is left to
// the thread that evaluates them when that is another one: stores into lines
// another core has read cost the walk more than the two additions.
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
  // Hot: one chain of dependent float additions, one addition latency a
  // point, the running value in a register.
  float som = sum.som;
  for (int k = 0; k < count; ++k) som = som + values[k];
  noteAdded(sum, values, count, som);
}

int addValuesWalking(RunningSum& sum, const float* values, int count, float& ind, float b,
                     float passo, float* out, int capacity) {
  return out ? addAndWalk<true>(sum, values, count, ind, b, passo, out, capacity)
             : addAndWalk<false>(sum, values, count, ind, b, passo, out, capacity);
}
