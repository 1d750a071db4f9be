#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "evaluator/compiled_function.h"

// The points of an integration run do not depend on each other, so their
// values are computed on all the cores the process may use. The threads that
// do it are started once, on first need, and sleep between runs: a run wakes
// them once and creates none.

// The cores this process may run on (fewer than the machine's under an
// affinity mask such as taskset's), at least 1.
int usableCores();

class EvaluationPool {
 public:
  // Starts a thread that runs body, or throws std::system_error where the
  // system refuses one (a limit on the processes of a user or a group).
  using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

  // Gives the number of threads on the whole machine ready to run now, or
  // -1 where it is not known.
  using ReadyThreads = std::function<int()>;

  // A pool of at most maxHelpers threads besides the caller's, started by
  // startThread (std::thread's constructor when it is empty); readyThreads
  // (the system's count when empty) tells spreadOut how busy the machine is.
  explicit EvaluationPool(int maxHelpers, ThreadStarter startThread = {},
                          ReadyThreads readyThreads = {});
  // Stops and joins the threads; no run may be going on.
  ~EvaluationPool();
  EvaluationPool(const EvaluationPool&) = delete;
  EvaluationPool& operator=(const EvaluationPool&) = delete;

  // How many helpers a run may have at most: the number the pool was made
  // for, or, once the system has refused to start one of its threads, the
  // number of threads it did start (down to 0, the calling thread alone).
  // The pool does not ask again.
  int maxHelpers() const { return available_.load(std::memory_order_relaxed); }

  // Starts all the pool's threads now, without waiting for them, so that
  // they are there when a run needs them.
  void prepare();

  // Runs helperWork on helpers of the pool's threads (clamped to 0 to
  // maxHelpers, started here if they are not yet) while the calling thread
  // runs callerWork, and returns once every one of them has returned.
  // helperWork must return by itself once callerWork is over, also when
  // callerWork leaves by an exception, which is passed on after the helpers
  // are through. One run at a time.
  void run(int helpers, const std::function<void()>& helperWork,
           const std::function<void()>& callerWork);

  // Has each helper of the next run that has helpers do task once in that
  // run, off the run's time: one helper after the other as the run goes on
  // (progress), or else once it is through with its part, which the run
  // does not wait for. For work the helpers can do ahead for what follows
  // the run.
  void duringNextRun(void (*task)());

  // Called by a helper of a run from within its part now and then with how
  // far the run has come, from 0 to 1: the k-th of the run's n helpers does
  // the run's task (duringNextRun) once the run is at k / (n + 1), so that
  // they do not all do it at once. From any other thread it does nothing.
  void progress(double done);

  // Called now and then by the threads of a run from within their work (a
  // helper before each piece of it, the calling thread every few pieces);
  // from any other thread it does nothing. Notes the core the thread is on,
  // and, unless other work keeps the machine's cores busy, moves a helper
  // found on the core of the calling thread or of a helper before it to a
  // core where none of the run's threads is seen, a few times in a run at
  // most.
  void spreadOut();

 private:
  bool startThread(int index, int first, int end, int keepOff);
  void helperLoop(int index, int first, int end);
  void waitForHelpers();
  void placeHelpers();
  void refused(int index);
  void moveToFreeCore(int slot);
  bool spreadAllowed();
  static constexpr int kSpreadUndecided = 0, kSpreadDeciding = 1, kSpreadAllowed = 2, kSpreadRefused = 3;

  const ThreadStarter starter_;
  const ReadyThreads readyThreads_;
  // The pool's size, less once a thread was refused (maxHelpers).
  std::atomic<int> available_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable through_;
  const std::function<void()>* work_ = nullptr;
  void (*nextRunsTask_)() = nullptr;  // for the next run (duringNextRun)
  void (*task_)() = nullptr;          // for the current one
  int wanted_ = 0;           // helpers taking part in the current run
  int running_ = 0;          // of those, the ones not through yet (or not started yet)
  unsigned long runs_ = 0;   // counts the runs, so a helper sees a new one
  // runs_ and stopping_ for the threads that look without the mutex
  // (lingering after their start or their last run).
  std::atomic<unsigned long> runsSeenFree_{0};
  std::atomic<bool> stoppingSeenFree_{false};
  bool stopping_ = false;
  int started_ = 0;          // threads started or being started
  std::vector<std::thread> threads_;
  // The core the helpers are kept off, the calling thread's, or -1.
  int callersCore_ = -1;
  // The threads of the current run, the calling thread and the helpers,
  // and the core each was last seen on (spreadOut), or -1: the calling
  // thread's first.
  std::atomic<int> runThreads_{0};
  std::unique_ptr<std::atomic<int>[]> coreOf_;
  // Whether spreadOut may move helpers in the current run: kSpreadUndecided
  // until every thread of the run has noted its core, then decided once by
  // the load of the machine (kSpreadDeciding while one thread looks).
  std::atomic<int> spread_{0};
  const std::vector<int> cores_;  // the cores this process may run on
};

// The program's pool: a helper for every usable core but the caller's. Its
// threads are never joined: the program's end stops them where they sleep.
EvaluationPool& programPool();

// values[k] = f(abscissae[k]) for k < count, and failed[k] = 1 where the
// evaluation failed (values[k] is then 0), else 0, on the program's pool, in
// pieces of a few thousand points. Nothing is printed.
void evaluatePoints(const CompiledFunction& f, const float* abscissae, int count, float* values,
                    unsigned char* failed);
