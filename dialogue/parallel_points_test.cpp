#include "dialogue/parallel_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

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

// The threads are started once, on first need (here two, then seven more,
// each batch as a tree): later runs are served by the same ones.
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
