#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of threads that the points of a run are shared among. They
// sleep on a condition variable between runs, and the system places them
// where it sees fit. Whoever owns the pool (the program's main) passes it to
// the runs.

// The cores this process may run on (fewer than the machine's under an
// affinity mask such as taskset's), at least 1.
int usableCores();

class WorkerPool {
 public:
  // Starts a thread running body, or throws std::system_error where the
  // system refuses one (a limit on the processes of a user).
  using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

  // Starts up to helpers threads besides the caller's (std::thread's
  // constructor when startThread is empty). Where the system refuses one,
  // the pool keeps those it got, down to none: the calling thread alone.
  // The threads take no signals, so that a signal meant for the program
  // (an interruption, a stop) reaches the thread that talks to the user.
  explicit WorkerPool(int helpers, const ThreadStarter& startThread = {});
  // Wakes the threads to stop and joins them; no run may be going on.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The threads the pool has.
  int helpers() const { return static_cast<int>(threads_.size()); }

  // Runs job(1) .. job(wanted) on wanted of the pool's threads (wanted
  // clamped to 0 .. helpers()) and job(0) on the calling thread, and returns
  // once all of them have returned. An exception from job(0) is passed on
  // after the helpers are through; job must not throw on a helper. One run at
  // a time.
  void run(int wanted, const std::function<void(int worker)>& job);

 private:
  void helperLoop(int worker);

  std::mutex mutex_;
  std::condition_variable wake_;     // a run or the end for the helpers
  std::condition_variable through_;  // the last helper of a run is through
  const std::function<void(int)>* job_ = nullptr;
  int wanted_ = 0;               // helpers taking part in the current run
  int running_ = 0;              // of those, the ones not through yet
  unsigned long generation_ = 0; // counts the runs, so a helper sees a new one
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
