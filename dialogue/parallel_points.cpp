#include "dialogue/parallel_points.h"

#include "console/platform_config.h"
#include "console/terminal_mode.h"

#if NEWTON_HAVE_SCHED_GETAFFINITY
#include <sched.h>
#endif

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

namespace {

// How long a thread of the pool stays awake for the next run.
constexpr std::chrono::milliseconds kLinger{20};
// How long it stays awake after its start for the first run.
constexpr std::chrono::milliseconds kLingerAtStart{5};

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

// Keeps the calling thread off core (-1 for none), on the other cores
// allowed.
void keepOffCore(int core, const std::vector<int>& allowed) {
#if NEWTON_HAVE_SCHED_GETAFFINITY
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : allowed)
    if (cpu != core) CPU_SET(cpu, &set);
  if (CPU_COUNT(&set) > 0) sched_setaffinity(0, sizeof set, &set);
#else
  (void)core;
  (void)allowed;
#endif
}

// Moves the calling thread to core, then lets it run on the cores
// allowed but off (-1 for none) again: the system leaves a thread that
// keeps running where it is.
void moveToCore(int core, int off, const std::vector<int>& allowed) {
#if NEWTON_HAVE_SCHED_GETAFFINITY
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  if (sched_setaffinity(0, sizeof set, &set) == 0) keepOffCore(off, allowed);
#else
  (void)core;
  (void)off;
  (void)allowed;
#endif
}

// The number of threads on the whole machine ready to run now (the
// reader among them), or -1 where the system does not tell.
int threadsReadyToRun() {
  const int file = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  if (file < 0) return -1;
  char text[128];
  const ssize_t length = read(file, text, sizeof text - 1);
  close(file);
  if (length <= 0) return -1;
  text[length] = '\0';
  // "0.52 0.58 0.59 3/1234 5678": the ready ones before the slash.
  const char* field = text;
  for (int spaces = 0; spaces < 3 && field != nullptr; ++spaces) {
    field = std::strchr(field, ' ');
    if (field != nullptr) ++field;
  }
  if (field == nullptr) return -1;
  char* end = nullptr;
  const long ready = std::strtol(field, &end, 10);
  return end != field && *end == '/' && ready > 0 && ready < (1L << 20) ? static_cast<int>(ready) : -1;
}

// The pool and the place in its current run of a thread taking part in
// one (0 for the calling thread, 1 + index for a helper), the core it is
// kept off, and how often spreadOut has moved it in the run.
struct RunThread {
  const EvaluationPool* pool = nullptr;
  int slot = -1;
  int keptOff = -1;
  int moves = 0;
  void (*task)() = nullptr;  // the run's task, while this helper has not done it
};
thread_local RunThread runThread;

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

EvaluationPool::EvaluationPool(int maxHelpers, ThreadStarter startThread, ReadyThreads readyThreads)
    : starter_(std::move(startThread)),
      readyThreads_(std::move(readyThreads)),
      available_(std::max(maxHelpers, 0)),
      coreOf_(new std::atomic<int>[available_.load() + 1]),
      cores_(allowedCores()) {
  threads_.reserve(available_.load());
  for (int k = 0; k <= available_.load(); ++k) coreOf_[k].store(-1);
}

EvaluationPool::~EvaluationPool() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    stoppingSeenFree_.store(true);
    // The first thread of a batch may still be starting the others.
    through_.wait(lock, [&] { return static_cast<int>(threads_.size()) == started_; });
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

// A run that starts threads starts the first of its batch, and that one
// starts the others before it takes its part, so that the run loses the
// time of one thread start, not of all of them (about 30 to 100
// microseconds each). prepare, at the program's start, starts each of them
// from the calling thread instead: that thread is running, where the first
// thread of a batch has to wait for an idle virtual core before it can
// start any other, and this virtual machine took 0.3 to 3.9 ms to give it
// one. Measured with per-thread time stamps on 15 cores: started by prepare,
// the 14 threads ran 0.15 to 0.9 ms after it, against 0.75 to 7 ms when the
// first started the others; the run, which begins about 0.3 ms later for
// it, had most of its helpers at work within 100 us of its start.
//
// The threads block every signal (and those they start inherit that), so
// that a signal meant for the program (a stop at a key wait, an
// interruption) reaches the calling thread, as in a program of one thread:
// the console's handling of them relies on it.
//
// A thread started from the core the helpers keep off (keepOff, or -1)
// is given way to at once: the system puts a new thread on the core of the
// thread that starts it and moved it to the idle core only 0.6 to 4.7 ms
// later, so that on two cores, with the calling thread busy with the first
// run, the helper began that late into the run (a run of x on [0, 1] with
// n = 10,000,000 takes 20 ms) and only then kept off the calling thread's
// core (per-thread time stamps). Given way to, it leaves that core at once
// and began 2 us into the run. Whole program on two cores, median ratio of
// interleaved runs: x with n = 10,000,000 3.5% shorter, n = 4 0.16 ms
// longer. (Started from the other core instead, for a mask it inherits, the
// calling thread waited for that idle virtual core and then for its own
// again: n = 4 0.3 ms longer.)
bool EvaluationPool::startThread(int index, int first, int end, int keepOff) {
  auto body = [this, index, first, end] { helperLoop(index, first, end); };
  bool started = true;
  {
    SignalsHeldFromNewThreads held;
    // The thread is made without the mutex: a run starting meanwhile (the
    // caller's first) would wait for the system call otherwise.
    try {
      std::thread thread = starter_ ? starter_(body) : std::thread(body);
      std::lock_guard<std::mutex> lock(mutex_);
      threads_.push_back(std::move(thread));
    } catch (const std::system_error&) {
      std::lock_guard<std::mutex> lock(mutex_);
      refused(index);
      started = false;
    }
    through_.notify_all();
  }
  if (started && keepOff >= 0 && currentCore() == keepOff) std::this_thread::yield();
  return started;
}

// The system refused to start thread index, so neither it nor the threads
// after it in its batch (which it would have started) will be: the pool
// goes on with the ones before it, and a run going on now stops counting on
// those it wanted. The threads are started in the order of their indices,
// one batch after the other, so index is the number of threads there are.
// Called with mutex_ held.
void EvaluationPool::refused(int index) {
  available_.store(index, std::memory_order_relaxed);
  started_ = index;
  if (wanted_ > index) {
    running_ -= wanted_ - index;
    wanted_ = index;
  }
}

void EvaluationPool::helperLoop(int index, int first, int end) {
  if (index == first)
    for (int other = first + 1; other < end; ++other)
      if (!startThread(other, first, end, -1)) break;
  unsigned long seen = 0;
  int& keptOff = runThread.keptOff;  // the core this thread is kept off
  runThread.pool = this;
  runThread.slot = index + 1;
  bool worked = false;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (callersCore_ != keptOff) {
      keptOff = callersCore_;
      keepOffCore(keptOff, cores_);
    }
    if (worked || seen == 0) {
      // After a run it lingers a while, yielding its core to anything
      // else, before it sleeps: a run that follows soon (the next row of a
      // table) finds it awake. Woken from sleep, the threads of a run on 15
      // cores began 0.3 to 2.8 ms after it (their virtual cores idle),
      // measured with per-block time stamps. After its start it lingers
      // too, for less: a run that begins at once (the input comes through
      // a pipe) finds it awake, and a program that waits for its user
      // spends those few milliseconds on its cores once.
      lock.unlock();
      const auto lingerEnd = std::chrono::steady_clock::now() + (worked ? kLinger : kLingerAtStart);
      while (runsSeenFree_.load() == seen && !stoppingSeenFree_.load() &&
             std::chrono::steady_clock::now() < lingerEnd)
        std::this_thread::yield();
      lock.lock();
    }
    wake_.wait(lock, [&] { return stopping_ || runs_ != seen; });
    if (stopping_) return;
    seen = runs_;
    if (index >= wanted_) continue;
    const std::function<void()>& work = *work_;
    runThread.task = task_;
    const int callersCore = callersCore_;
    lock.unlock();
    if (callersCore != keptOff) {
      keptOff = callersCore;
      keepOffCore(keptOff, cores_);
    }
    runThread.moves = 0;
    work();
    worked = true;
    lock.lock();
    void (*const task)() = runThread.task;
    runThread.task = nullptr;
    if (--running_ == 0) through_.notify_one();
    if (task) {
      lock.unlock();
      task();
      lock.lock();
    }
  }
}

void EvaluationPool::duringNextRun(void (*task)()) {
  std::lock_guard<std::mutex> lock(mutex_);
  nextRunsTask_ = task;
}

void EvaluationPool::progress(double done) {
  if (runThread.pool != this || runThread.task == nullptr || runThread.slot <= 0) return;
  const int helpers = runThreads_.load(std::memory_order_relaxed) - 1;
  if (done * (helpers + 1) < runThread.slot) return;
  void (*const task)() = runThread.task;
  runThread.task = nullptr;
  task();
}

void EvaluationPool::prepare() {
  int first, end, keepOff;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    placeHelpers();
    first = started_;
    end = started_ = available_.load(std::memory_order_relaxed);
    keepOff = callersCore_;
  }
  for (int index = first; index < end; ++index)
    if (!startThread(index, index, index + 1, keepOff)) break;
}

void EvaluationPool::waitForHelpers() {
  std::unique_lock<std::mutex> lock(mutex_);
  through_.wait(lock, [&] { return running_ == 0; });
  work_ = nullptr;
}

// On up to 4 cores the helpers are kept off the core the calling thread is
// found on at the start of a run (and at the pool's start), free to go to
// any other: left to itself the system put both threads of a run on two
// cores on the same core, in about half the blocks (it places a thread that
// is woken next to the one that wakes it), while the other core idled: with
// waits that yield, a run of x in ten million parts on two cores took 93 ms
// (median of 9) instead of 71. On 15 cores that made no difference on an
// idle machine, and with 10 busy loops on it the system's own placement did
// better: 41 ms instead of 48 (47 before this pipeline). Called with mutex_
// held.
void EvaluationPool::placeHelpers() {
  constexpr std::size_t kCoresKeptApart = 4;
  if (cores_.size() >= 2 && cores_.size() <= kCoresKeptApart) callersCore_ = currentCore();
}

void EvaluationPool::run(int helpers, const std::function<void()>& helperWork,
                         const std::function<void()>& callerWork) {
  helpers = std::clamp(helpers, 0, maxHelpers());
  if (helpers == 0) {
    callerWork();
    return;
  }
  int first = 0;
  int keepOff = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Fewer, if a thread has been refused since.
    helpers = std::min(helpers, available_.load(std::memory_order_relaxed));
    placeHelpers();
    keepOff = callersCore_;
    first = started_;
    started_ = std::max(started_, helpers);
    work_ = &helperWork;
    task_ = nextRunsTask_;
    nextRunsTask_ = nullptr;
    wanted_ = helpers;
    running_ = helpers;
    for (int k = 1; k <= helpers; ++k) coreOf_[k].store(-1, std::memory_order_relaxed);
    coreOf_[0].store(currentCore(), std::memory_order_relaxed);
    runThreads_.store(helpers + 1, std::memory_order_relaxed);
    spread_.store(kSpreadUndecided, std::memory_order_relaxed);
    ++runs_;
    runsSeenFree_.store(runs_);
  }
  wake_.notify_all();
  // A thread started now sees this run as new: its count of runs seen
  // starts at 0, and runs_ is above 0 from here on.
  if (first < helpers) startThread(first, first, helpers, keepOff);
  // The calling thread takes part as the run's first thread, for spreadOut.
  struct TakingPart {
    RunThread before = runThread;
    explicit TakingPart(EvaluationPool* pool) { runThread = {pool, 0, -1, 0}; }
    ~TakingPart() { runThread = before; }
  } takingPart(this);
  try {
    callerWork();
  } catch (...) {
    waitForHelpers();
    throw;
  }
  waitForHelpers();
}

// Left to itself the system left two threads of a run on one core for the
// whole run while another core idled, in most runs on 15 cores: each of
// them then ran at half speed, and when one of them was the calling
// thread's, the calling thread waited for its block every few hundred
// microseconds (per-block time stamps with the cores the blocks were
// evaluated on). The system does not move threads that keep running; a
// helper moves itself. Hot: a helper calls it before each block; without a
// move a call took 14 ns (a million calls on each of 3 helpers), against
// 8 to 35 us for a block of x or sen(x)+2.
void EvaluationPool::spreadOut() {
  if (runThread.pool != this || runThread.slot < 0) return;
  const int core = currentCore();
  if (core < 0) return;
  const int slot = runThread.slot;
  if (coreOf_[slot].load(std::memory_order_relaxed) != core)
    coreOf_[slot].store(core, std::memory_order_relaxed);
  constexpr int kMostMoves = 4;
  if (slot == 0 || runThread.moves >= kMostMoves || !spreadAllowed()) return;
  const int threads = std::min(runThreads_.load(std::memory_order_relaxed), slot);
  for (int other = 0; other < threads; ++other) {
    if (coreOf_[other].load(std::memory_order_relaxed) == core) {
      moveToFreeCore(slot);
      return;
    }
  }
}

// Whether helpers may move in this run. Moving them helped only where the
// run's threads had the machine to themselves: with 10 busy loops beside
// it, sen(x)+2 on 15 cores took 71 ms instead of 44 with moves (helpers
// moved onto the loops' cores, and their blocks came late), and 47 instead
// of 38 even with one move at most, off the calling thread's core. So it is
// decided once all the run's threads have noted their cores, by the
// number of threads the system finds ready to run (the fourth figure of
// /proc/loadavg): moves only where at most kStrayThreads of them are not
// the run's. Where that cannot be read, nothing moves. Beside the 10 loops
// runs then took what they took before helpers moved at all (33.2 ms
// against 33.4, medians of interleaved runs).
bool EvaluationPool::spreadAllowed() {
  int state = spread_.load(std::memory_order_relaxed);
  if (state != kSpreadUndecided) return state == kSpreadAllowed;
  const int threads = runThreads_.load(std::memory_order_relaxed);
  for (int other = 0; other < threads; ++other)
    if (coreOf_[other].load(std::memory_order_relaxed) < 0) return false;
  if (!spread_.compare_exchange_strong(state, kSpreadDeciding, std::memory_order_relaxed)) return false;
  constexpr int kStrayThreads = 2;
  const int ready = readyThreads_ ? readyThreads_() : threadsReadyToRun();
  const bool allowed = ready > 0 && ready <= threads + kStrayThreads;
  spread_.store(allowed ? kSpreadAllowed : kSpreadRefused, std::memory_order_relaxed);
  return allowed;
}

// Moves the helper at slot of the run, now on a core with a thread before
// it, to one of the cores where no thread of the run is seen, the one its
// slot picks among them (so that helpers moving at once go apart).
void EvaluationPool::moveToFreeCore(int slot) {
  const int threads = runThreads_.load(std::memory_order_relaxed);
  auto isFree = [&](int candidate) {
    for (int other = 0; other < threads; ++other)
      if (coreOf_[other].load(std::memory_order_relaxed) == candidate) return false;
    return true;
  };
  int free = 0;
  for (int candidate : cores_) free += isFree(candidate);
  if (free == 0) return;
  int pick = slot % free;
  int target = -1;
  for (int candidate : cores_) {
    if (isFree(candidate) && pick-- == 0) {
      target = candidate;
      break;
    }
  }
  ++runThread.moves;
  // Where the helpers are kept off the calling thread's core, the one it
  // is on now.
  if (runThread.keptOff >= 0) runThread.keptOff = coreOf_[0].load(std::memory_order_relaxed);
  moveToCore(target, runThread.keptOff, cores_);
  coreOf_[slot].store(currentCore(), std::memory_order_relaxed);
}

EvaluationPool& programPool() {
  // Not destroyed at the end: joining the threads would wake each one, and
  // waking a thread whose virtual core is idle took the host up to
  // milliseconds here.
  static EvaluationPool* const pool = new EvaluationPool(usableCores() - 1);
  return *pool;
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
