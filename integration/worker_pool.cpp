/*
 * Keeps helper threads asleep between runs and shares one job at a time between them and the
 * calling thread. A run publishes the job, the number of helpers wanted and a new generation under
 * the mutex, then wakes the helpers; a helper compares the generation with the last it saw, and
 * the last one through wakes the caller.
 */
#include "integration/worker_pool.h"

#include <algorithm>
#include <system_error>

#include "base/platform_config.h"
#include "base/signals_held.h"

#if NEWTON_HAVE_SCHED_GETAFFINITY
#include <sched.h>
#endif

int usableCores() {
#if NEWTON_HAVE_SCHED_GETAFFINITY
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
#endif
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

WorkerPool::WorkerPool(int helpers, const ThreadStarter& startThread) {
  const SignalsHeldFromNewThreads held;
  threads_.reserve(std::max(helpers, 0));
  for (int worker = 1; worker <= helpers; ++worker) {
    auto body = [this, worker] { helperLoop(worker); };
    try {
      threads_.push_back(startThread ? startThread(body) : std::thread(body));
    } catch (const std::system_error&) {
      break;  // the runs make do with the threads already started
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::helperLoop(int worker) {
  unsigned long seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    // Noted even by a helper that is not wanted: otherwise its wait would end at once, again and
    // again, for the same run.
    seen = generation_;
    if (worker > wanted_) continue;
    // The reference stays good after the unlock because run() does not leave, even by an
    // exception, before running_ is 0.
    const std::function<void(int)>& job = *job_;
    lock.unlock();
    job(worker);
    lock.lock();
    if (--running_ == 0) through_.notify_one();
  }
}

void WorkerPool::run(int wanted, const std::function<void(int worker)>& job) {
  wanted = std::clamp(wanted, 0, helpers());
  if (wanted > 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = &job;
    wanted_ = wanted;
    running_ = wanted;
    ++generation_;
  }
  if (wanted > 0) wake_.notify_all();
  auto waitForHelpers = [&] {
    if (wanted == 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    through_.wait(lock, [&] { return running_ == 0; });
  };
  try {
    job(0);
  } catch (...) {
    waitForHelpers();
    throw;
  }
  waitForHelpers();
}
