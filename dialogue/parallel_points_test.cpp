#include "dialogue/parallel_points.h"

#include "console/platform_config.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

TEST(EvaluationPool, RunsTheHelpersAskedForUpToItsSize) {
  EvaluationPool pool(3);
  for (int asked : {0, 1, 3, 7, -2}) {
    std::atomic<int> helpers{0};
    int callers = 0;
    pool.run(asked, [&] { ++helpers; }, [&] { ++callers; });
    EXPECT_EQ(helpers.load(), std::clamp(asked, 0, 3)) << asked;
    EXPECT_EQ(callers, 1) << asked;
  }
  EvaluationPool none(0);
  std::atomic<int> helpers{0};
  none.run(4, [&] { ++helpers; }, [] {});
  EXPECT_EQ(helpers.load(), 0);
}

// The threads are started once, on first need (here two, then seven more)
// or all at once by prepare: later runs are served by the same ones.
TEST(EvaluationPool, StartsEachThreadOnceAndReusesIt) {
  EvaluationPool pool(9);
  std::mutex mutex;
  std::set<std::thread::id> started, later;
  auto note = [&](std::set<std::thread::id>& ids) {
    return [&] {
      std::lock_guard<std::mutex> lock(mutex);
      ids.insert(std::this_thread::get_id());
    };
  };
  pool.run(2, note(started), [] {});
  EXPECT_EQ(started.size(), 2u);
  pool.run(9, note(started), [] {});
  EXPECT_EQ(started.size(), 9u);
  for (int run = 0; run < 20; ++run) pool.run(run % 10, note(later), [] {});
  EXPECT_EQ(later, started);
  EXPECT_EQ(started.count(std::this_thread::get_id()), 0u);
}

// duringNextRun's task is done once by each helper of the next run that has
// helpers (here after their parts, which tell no progress), and by no one
// in the runs after it.
std::atomic<int> tasksDone{0};
std::atomic<bool> taskOnCaller{false};
std::thread::id taskCaller;
thread_local int tasksDoneHere = 0;

void countTask() {
  if (std::this_thread::get_id() == taskCaller) taskOnCaller = true;
  ++tasksDoneHere;
  ++tasksDone;
}

void waitForTasks(int count) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (tasksDone.load() < count && std::chrono::steady_clock::now() < end) std::this_thread::yield();
}

TEST(EvaluationPool, DoesTheTaskOfTheNextRunOnceOnEachOfItsHelpers) {
  EvaluationPool pool(3);
  taskCaller = std::this_thread::get_id();
  tasksDone = 0;
  pool.duringNextRun(countTask);
  pool.run(0, [] {}, [] {});  // no helpers: the task waits for a run with some
  EXPECT_EQ(tasksDone.load(), 0);
  pool.run(2, [] {}, [] {});
  waitForTasks(2);
  EXPECT_EQ(tasksDone.load(), 2);
  // Each helper does its part of a run only after what it did after its
  // part of the run before: once the last run is through, a task done after
  // the run before it would be counted.
  pool.run(3, [] {}, [] {});
  pool.run(3, [] {}, [] {});
  EXPECT_EQ(tasksDone.load(), 2);
  EXPECT_FALSE(taskOnCaller.load());
}

// As the run goes on, the k-th of n helpers does the task at k / (n + 1):
// at 0.3 of a run with 3 helpers only the first has (at 1/4), and by the
// end every one.
TEST(EvaluationPool, ItsHelpersDoTheTaskOneAfterTheOtherAsTheRunGoesOn) {
  EvaluationPool pool(3);
  taskCaller = std::this_thread::get_id();
  for (double done : {0.0, 0.3, 1.0}) {
    tasksDone = 0;
    pool.duringNextRun(countTask);
    std::atomic<int> doneWithin{0};
    pool.run(
        3,
        [&] {
          const int before = tasksDoneHere;
          pool.progress(done);
          pool.progress(done);  // done once at most
          doneWithin += tasksDoneHere - before;
        },
        [&] { pool.progress(1.0); });  // not a helper: nothing
    EXPECT_EQ(doneWithin.load(), done == 0.0 ? 0 : done == 0.3 ? 1 : 3) << done;
    waitForTasks(3);
    EXPECT_EQ(tasksDone.load(), 3) << done;  // the others after their parts
  }
  EXPECT_FALSE(taskOnCaller.load());
}

// An exception from the caller's part is passed on only once every helper
// is through, so nothing the helpers use goes away under them.
TEST(EvaluationPool, PassesOnTheCallersExceptionAfterTheHelpers) {
  EvaluationPool pool(2);
  std::atomic<bool> over{false};
  std::atomic<int> through{0};
  struct Stop {};
  EXPECT_THROW(pool.run(
                   2,
                   [&] {
                     while (!over.load()) std::this_thread::yield();
                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                     ++through;
                   },
                   [&] {
                     over = true;
                     throw Stop{};
                   }),
               Stop);
  EXPECT_EQ(through.load(), 2);
}

TEST(EvaluationPool, APreparedPoolServesItsRunsWithTheThreadsItStarted) {
  EvaluationPool pool(4);
  pool.prepare();
  pool.prepare();
  std::mutex mutex;
  std::set<std::thread::id> ids;
  for (int run = 0; run < 10; ++run) {
    pool.run(4, [&] {
      std::lock_guard<std::mutex> lock(mutex);
      ids.insert(std::this_thread::get_id());
    }, [] {});
  }
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
  EvaluationPool unused(3);
  unused.prepare();  // and destroyed without a run
}

namespace {

std::atomic<pthread_t> handledOn{};
void noteHandlingThread(int) { handledOn = pthread_self(); }

}  // namespace

// A signal for the process goes to the calling thread, never to a helper,
// even while the calling thread holds it back (as the console does around
// a change of the terminal's mode) and a helper raises it: the console's
// handling of a stop at a key wait relies on it.
TEST(EvaluationPool, SignalsReachTheCallingThreadNotTheHelpers) {
  struct sigaction action {}, before {};
  action.sa_handler = noteHandlingThread;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  EvaluationPool pool(2);
  pool.prepare();
  const pthread_t caller = pthread_self();
  std::atomic<bool> held{false}, sent{false};
  handledOn = pthread_t{};
  pool.run(1, [&] {
    while (!held.load()) std::this_thread::yield();
    kill(getpid(), SIGUSR1);
    sent = true;
  }, [&] {
    sigset_t usr1, mask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, &mask);
    held = true;
    while (!sent.load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  });
  EXPECT_TRUE(pthread_equal(handledOn.load(), caller));
  sigaction(SIGUSR1, &before, nullptr);
}

namespace {

// A thread starter that the system lets start `allowed` threads and refuses
// the next one, as under a limit on the user's processes. The refusal
// waits, when it comes from a thread of the pool, until `runBegun` is set,
// so that it falls in the middle of a run that counts on the thread.
struct RefusingStarter {
  int allowed;
  std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> calls{0};
  std::atomic<bool> runBegun{false};

  EvaluationPool::ThreadStarter starter() {
    return [this](std::function<void()> body) {
      if (calls.fetch_add(1) < allowed) return std::thread(std::move(body));
      if (std::this_thread::get_id() != caller)
        while (!runBegun.load()) std::this_thread::yield();
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
  }
};

}  // namespace

// When the system refuses a thread, the pool's runs go on with the threads
// it has (none at all when the first is refused), whether the refusal comes
// at the pool's start or in a run that was counting on the thread, and the
// pool does not ask for more.
TEST(EvaluationPool, GoesOnWithTheThreadsTheSystemLetsItStart) {
  for (bool prepared : {false, true}) {
    for (int allowed : {0, 1, 3}) {
      const auto where = ::testing::Message() << allowed << " allowed, "
                                              << (prepared ? "prepared" : "started by the run");
      RefusingStarter system{allowed};
      EvaluationPool pool(5, system.starter());
      if (prepared) pool.prepare();
      std::mutex mutex;
      std::set<std::thread::id> ids;
      auto note = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        ids.insert(std::this_thread::get_id());
      };
      int callers = 0;
      pool.run(5, note, [&] {
        ++callers;
        system.runBegun = true;
      });
      EXPECT_EQ(callers, 1) << where;
      EXPECT_EQ(static_cast<int>(ids.size()), allowed) << where;
      EXPECT_EQ(pool.maxHelpers(), allowed) << where;
      for (int run = 0; run < 5; ++run) pool.run(5, note, [] {});
      EXPECT_EQ(static_cast<int>(ids.size()), allowed) << where;
      EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u) << where;
      EXPECT_EQ(system.calls.load(), allowed + 1) << where;
    }
  }
}

#if NEWTON_HAVE_SCHED_GETAFFINITY
// Helpers that the system has put on the calling thread's core (here made
// to stand there) leave it once they call spreadOut, unless the machine is
// busy with other work, where moving them made runs slower. (Where they go
// the system may change again at any time; that they leave is the point.)
TEST(EvaluationPool, HelpersOnTheCallersCoreMoveOffUnlessTheMachineIsBusy) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  if (CPU_COUNT(&allowed) < 4) GTEST_SKIP() << "needs 4 cores";
  int callersCore = 0;
  while (!CPU_ISSET(callersCore, &allowed)) ++callersCore;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(callersCore, &one);
  struct Case {
    int readyThreads;  // on the machine, as the pool is told
    bool moved;
  };
  for (const Case c : {Case{4, true}, Case{6, true}, Case{7, false}, Case{40, false}, Case{-1, false}}) {
    // Made on the cores the process may use, before the calling thread is
    // held to one of them.
    EvaluationPool pool(3, {}, [&] { return c.readyThreads; });
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    std::mutex mutex;
    std::vector<int> before, after;
    std::atomic<int> noted{0}, through{0};
    pool.run(3, [&] {
      sched_setaffinity(0, sizeof one, &one);
      const int core = sched_getcpu();
      // Until every thread of the run has noted its core, none moves.
      pool.spreadOut();
      ++noted;
      while (noted.load() < 3) std::this_thread::yield();
      for (int call = 0; call < 3; ++call) {
        pool.spreadOut();
        std::this_thread::yield();
      }
      const int moved = sched_getcpu();
      {
        std::lock_guard<std::mutex> lock(mutex);
        before.push_back(core);
        after.push_back(moved);
      }
      ++through;
    }, [&] {
      while (through.load() < 3) std::this_thread::yield();
    });
    sched_setaffinity(0, sizeof allowed, &allowed);
    const auto where = ::testing::Message() << c.readyThreads << " threads ready";
    EXPECT_EQ(before, std::vector<int>(3, callersCore)) << where;
    EXPECT_EQ(std::count(after.begin(), after.end(), callersCore), c.moved ? 0 : 3) << where;
  }
}
#endif
