#include "dialogue/parallel_points.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Fewer points than this per thread do not pay for starting the thread.
constexpr int kPointsPerThread = 4096;

void evaluateRange(const CompiledFunction& f, const float* abscissae, int first, int last,
                   float* values, unsigned char* failed) {
  int k = first;
  for (; k + kBatch <= last; k += kBatch)
    evaluateCompiledBatch(f, abscissae + k, values + k, failed + k);
  for (; k < last; ++k) failed[k] = evaluateCompiled(f, abscissae[k], values[k]);
}

}  // namespace

int threadsForPoints(int count) {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(count / kPointsPerThread, 1, std::max(cores, 1));
}

void evaluatePoints(const CompiledFunction& f, const float* abscissae, int count, float* values,
                    unsigned char* failed) {
  int threads = threadsForPoints(count);
  if (threads == 1) {
    evaluateRange(f, abscissae, 0, count, values, failed);
    return;
  }
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  int share = (count + threads - 1) / threads;
  for (int t = 1; t < threads; ++t) {
    int first = std::min(count, t * share);
    int last = std::min(count, first + share);
    helpers.emplace_back(evaluateRange, std::cref(f), abscissae, first, last, values, failed);
  }
  evaluateRange(f, abscissae, 0, std::min(count, share), values, failed);
  for (std::thread& helper : helpers) helper.join();
}
