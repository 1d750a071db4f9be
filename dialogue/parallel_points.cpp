#include "dialogue/parallel_points.h"

#include "console/platform_config.h"

#if NEWTON_HAVE_SCHED_GETAFFINITY
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Fewer points than this per thread do not pay for starting the thread.
constexpr int kPointsPerThread = 4096;
// Threads claim their work, and count the points done, in pieces of this
// size.
constexpr int kPiece = 4096;

void evaluateRange(const CompiledFunction& f, const float* abscissae, int first, int last,
                   float* values, unsigned char* failed) {
  int k = first;
  for (; k + kBatch <= last; k += kBatch)
    evaluateCompiledBatch(f, abscissae + k, values + k, failed + k);
  for (; k < last; ++k) failed[k] = evaluateCompiled(f, abscissae[k], values[k]);
}

// Evaluates pieces of kPiece points, each claimed from next, until none is
// left. Threads that claim their work as they go stay busy to the end even
// when they share cores with other work (the run's own walk and sum).
void evaluateClaimedPieces(const CompiledFunction& f, const float* abscissae, int count,
                           float* values, unsigned char* failed, std::atomic<int>& next,
                           std::atomic<int>& done, const PointsDone& pointsDone) {
  for (;;) {
    const int piece = next.fetch_add(kPiece);
    if (piece >= count) return;
    const int end = std::min(count, piece + kPiece);
    evaluateRange(f, abscissae, piece, end, values, failed);
    const int total = done.fetch_add(end - piece) + (end - piece);
    if (pointsDone) pointsDone(total);
  }
}

// The cores this process may run on (fewer than the machine's under an
// affinity mask such as taskset's).
int usableCores() {
#if NEWTON_HAVE_SCHED_GETAFFINITY
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
#endif
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

}  // namespace

int threadsForPoints(int count) {
  static const int cores = usableCores();
  return std::clamp(count / kPointsPerThread, 1, cores);
}

void evaluatePoints(const CompiledFunction& f, const float* abscissae, int count, float* values,
                    unsigned char* failed, const PointsDone& pointsDone) {
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  int threads = threadsForPoints(count);

  // The helpers say when they are through, so the calling thread can report
  // progress while it waits for them without sleeping past their end.
  std::mutex mutex;
  std::condition_variable finished;
  int running = threads - 1;
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (int t = 1; t < threads; ++t) {
    helpers.emplace_back([&] {
      evaluateClaimedPieces(f, abscissae, count, values, failed, next, done, PointsDone{});
      std::lock_guard<std::mutex> lock(mutex);
      if (--running == 0) finished.notify_one();
    });
  }
  evaluateClaimedPieces(f, abscissae, count, values, failed, next, done, pointsDone);
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return running == 0; }))
        break;
    }
    if (pointsDone) pointsDone(done.load());
  }
  for (std::thread& helper : helpers) helper.join();
}
