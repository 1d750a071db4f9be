/*
 * Checks worker pools from outside: which worker numbers a run hands out, that the same threads
 * serve later runs, and what is left when starting a thread or the caller's share of a job fails.
 * Jobs run on several threads at once, so what they record is guarded by a mutex or atomic and
 * compared after run() has returned.
 */
#include "integration/worker_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

TEST(WorkerPool, RunsTheJobOnTheHelpersAskedForAndOnTheCaller) {
  WorkerPool pool(3);
  EXPECT_EQ(pool.helpers(), 3);
  // 7 is clamped to the 3 helpers and gives workers 0 to 3; -2 is clamped to 0 and leaves worker 0
  // alone.
  for (int wanted : {0, 1, 3, 7, -2}) {
    std::mutex mutex;
    // A multiset, so that a worker number run twice makes a difference.
    std::multiset<int> workers;
    std::thread::id callerRanOn;
    pool.run(wanted, [&](int worker) {
      std::lock_guard<std::mutex> lock(mutex);
      workers.insert(worker);
      if (worker == 0) callerRanOn = std::this_thread::get_id();
    });
    std::multiset<int> expected;
    for (int worker = 0; worker <= std::clamp(wanted, 0, 3); ++worker) expected.insert(worker);
    EXPECT_EQ(workers, expected) << wanted;
    EXPECT_EQ(callerRanOn, std::this_thread::get_id()) << wanted;
  }
}

// Later runs are served by the threads the pool started, which take no
// signals: those are for the thread that talks to the user.
TEST(WorkerPool, ReusesItsThreadsWhichBlockEverySignal) {
  WorkerPool pool(4);
  std::mutex mutex;
  std::set<std::thread::id> first, later;
  bool allBlocked = true;
  auto note = [&](std::set<std::thread::id>& ids) {
    return [&](int worker) {
      if (worker == 0) return;
      sigset_t mask;
      // With a null new set the call changes nothing and only reads the thread's mask.
      pthread_sigmask(SIG_SETMASK, nullptr, &mask);
      std::lock_guard<std::mutex> lock(mutex);
      ids.insert(std::this_thread::get_id());
      allBlocked = allBlocked && sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTSTP) == 1;
    };
  };
  pool.run(4, note(first));
  // run % 5 goes through 0 to 4, so some runs take all four helpers and later can grow to equal
  // first.
  for (int run = 0; run < 50; ++run) pool.run(run % 5, note(later));
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(later, first);
  EXPECT_TRUE(allBlocked);
  sigset_t mine;
  pthread_sigmask(SIG_SETMASK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGINT), 0) << "the caller's mask is left as it was";
}

// Where the system refuses a thread (a limit on the user's processes), the
// pool keeps the ones it got, down to the calling thread alone.
TEST(WorkerPool, MakesDoWithTheThreadsTheSystemGives) {
  // With 2 allowed the third start throws; run(5) is then clamped to 2 helpers and the job runs 3
  // times.
  for (int allowed : {0, 2}) {
    int started = 0;
    WorkerPool pool(5, [&](std::function<void()> body) {
      if (started == allowed) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      ++started;
      return std::thread(std::move(body));
    });
    EXPECT_EQ(pool.helpers(), allowed);
    std::atomic<int> ran{0};
    pool.run(5, [&](int) { ++ran; });
    EXPECT_EQ(ran.load(), allowed + 1);
  }
}

TEST(WorkerPool, PassesOnTheCallersExceptionAfterTheHelpersAreThrough) {
  WorkerPool pool(2);
  std::atomic<int> helpersDone{0};
  EXPECT_THROW(pool.run(2,
                        [&](int worker) {
                          if (worker == 0) throw std::runtime_error("caller");
                          // The sleep gives the caller time to throw first, so a count of 2 shows
                          // that run() waited.
                          std::this_thread::sleep_for(std::chrono::milliseconds(20));
                          ++helpersDone;
                        }),
               std::runtime_error);
  EXPECT_EQ(helpersDone.load(), 2);
  std::atomic<int> ran{0};
  pool.run(2, [&](int) { ++ran; });
  EXPECT_EQ(ran.load(), 3) << "the pool serves the next run";
}
