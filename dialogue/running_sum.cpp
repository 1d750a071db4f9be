#include "dialogue/running_sum.h"

namespace {

void noteAdded(RunningSum& sum, const float* values, int count, float som) {
  if (count <= 0) return;
  if (sum.added == 0) sum.prim = values[0];
  sum.som = som;
  sum.ulti = values[count - 1];
  sum.added += count;
}

}  // namespace

void addValues(RunningSum& sum, const float* values, int count) {
  // Hot: the serial path of a run on many cores, one chain of dependent
  // float additions, one addition latency a point, the running value in a
  // register. The values come from the cache of the core that evaluated
  // them; asking for them a kilobyte ahead took the calling thread's time
  // for a block of 4096 from 4.5 to 5.0 us to 4.4 to 4.6 (per-block time
  // stamps, x on 15 cores).
  float som = sum.som;
  int k = 0;
  for (; k + 16 <= count; k += 16) {
    __builtin_prefetch(values + k + 256);
    for (int j = 0; j < 16; ++j) som = som + values[k + j];
  }
  for (; k < count; ++k) som = som + values[k];
  noteAdded(sum, values, count, som);
}
