#include "dialogue/parallel_points.h"

#include "console/platform_config.h"

#if NEWTON_HAVE_SCHED_GETAFFINITY
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>

namespace {

// The cores this process may run on, in order; empty where the platform
// does not tell.
std::vector<int> allowedCores() {
  std::vector<int> cores;
#if NEWTON_HAVE_SCHED_GETAFFINITY
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &set)) cores.push_back(cpu);
  }
#endif
  return cores;
}

// The core the calling thread runs on now, or -1.
int currentCore() {
#if NEWTON_HAVE_SCHED_GETAFFINITY
  return sched_getcpu();
#else
  return -1;
#endif
}

// Keeps the calling thread on core (or lets it run anywhere allowed, for
// -1).
void keepOnCore(int core, const std::vector<int>& allowed) {
#if NEWTON_HAVE_SCHED_GETAFFINITY
  cpu_set_t set;
  CPU_ZERO(&set);
  if (core >= 0) {
    CPU_SET(core, &set);
  } else {
    for (int cpu : allowed) CPU_SET(cpu, &set);
  }
  sched_setaffinity(0, sizeof set, &set);
#else
  (void)core;
  (void)allowed;
#endif
}

}  // namespace

// The cores this process may run on (fewer than the machine's under an
// affinity mask such as taskset's).
int usableCores() {
#if NEWTON_HAVE_SCHED_GETAFFINITY
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
#endif
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

EvaluationPool::EvaluationPool(int maxHelpers)
    : maxHelpers_(std::max(maxHelpers, 0)), cores_(allowedCores()) {}

EvaluationPool::~EvaluationPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

// Threads are started as a tree: the caller starts the first of a batch,
// and each one started starts two more before it takes its part, so that
// the caller loses the time of one thread start, not of all of them (about
// 30 to 100 microseconds each, measured; 14 one after the other took 0.4 to
// 1.6 ms).
void EvaluationPool::startThread(int index, int first, int end) {
  std::lock_guard<std::mutex> lock(mutex_);
  threads_.emplace_back([this, index, first, end] { helperLoop(index, first, end); });
}

void EvaluationPool::helperLoop(int index, int first, int end) {
  for (int child = first + 2 * (index - first) + 1, k = 0; k < 2 && child < end; ++k, ++child)
    startThread(child, first, end);
  unsigned long seen = 0;
  int core = -1;  // where this thread is kept
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || runs_ != seen; });
    if (stopping_) return;
    seen = runs_;
    if (index >= wanted_) continue;
    const std::function<void()>& work = *work_;
    const int place = placement_[index];
    lock.unlock();
    if (place != core) {
      keepOnCore(place, cores_);
      core = place;
    }
    work();
    lock.lock();
    if (--running_ == 0) through_.notify_one();
  }
}

void EvaluationPool::waitForHelpers() {
  std::unique_lock<std::mutex> lock(mutex_);
  through_.wait(lock, [&] { return running_ == 0; });
  work_ = nullptr;
}

// Each helper of a run on a core of its own, none on the calling thread's:
// left to itself the system put both threads of a run on two cores on the
// same core, in about half the blocks (it places a thread that is woken
// next to the one that wakes it), while the other core idled, and a run of
// x in ten million parts on two cores took 100 ms instead of 57. The
// calling thread is left where it is; with more helpers than other cores
// they share them in turn. Called with mutex_ held.
void EvaluationPool::placeHelpers(int helpers) {
  placement_.assign(std::max<std::size_t>(placement_.size(), maxHelpers_), -1);
  const int caller = currentCore();
  std::vector<int> others;
  for (int cpu : cores_)
    if (cpu != caller) others.push_back(cpu);
  if (others.empty() || caller < 0) return;
  for (int k = 0; k < helpers; ++k) placement_[k] = others[k % others.size()];
}

void EvaluationPool::run(int helpers, const std::function<void()>& helperWork,
                         const std::function<void()>& callerWork) {
  helpers = std::clamp(helpers, 0, maxHelpers_);
  if (helpers == 0) {
    callerWork();
    return;
  }
  int first = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    placeHelpers(helpers);
    first = started_;
    started_ = std::max(started_, helpers);
    work_ = &helperWork;
    wanted_ = helpers;
    running_ = helpers;
    ++runs_;
  }
  wake_.notify_all();
  // A thread started now sees this run as new: its count of runs seen
  // starts at 0, and runs_ is above 0 from here on.
  if (first < helpers) startThread(first, first, helpers);
  try {
    callerWork();
  } catch (...) {
    waitForHelpers();
    throw;
  }
  waitForHelpers();
}

EvaluationPool& programPool() {
  static EvaluationPool pool(usableCores() - 1);
  return pool;
}

void evaluatePoints(const CompiledFunction& f, const float* abscissae, int count, float* values,
                    unsigned char* failed) {
  constexpr int kPiece = 4096;
  std::atomic<int> next{0};
  auto work = [&] {
    for (int first; (first = next.fetch_add(kPiece)) < count;) {
      const int end = std::min(count, first + kPiece);
      int k = first;
      for (; k + kBatch <= end; k += kBatch)
        evaluateCompiledBatch(f, abscissae + k, values + k, failed + k);
      for (; k < end; ++k) failed[k] = evaluateCompiled(f, abscissae[k], values[k]);
    }
  };
  EvaluationPool& pool = programPool();
  pool.run(std::min(pool.maxHelpers(), (count + kPiece - 1) / kPiece - 1), work, work);
}
