#include "integration/point_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "evaluator/compiled_evaluation.h"
#include "testing/compiled_text.h"

namespace {

bool sameInteger(const WideInteger& x, const WideInteger& y) {
  return std::equal(x.limb, x.limb + kWideLimbs, y.limb);
}

// The run one point after the other on this thread, as the reference.
PointTotals serialTotals(const CompiledFunction& f, const Grid& grid) {
  PointTotals totals;
  for (long long k = 0; k <= grid.n; ++k) {
    float value;
    const bool failed = evaluateCompiled(f, abscissa(grid, k), value) != 0;
    if (failed) value = 0;
    totals.failed += failed;
    addToSum(totals.all, value);
    if (k == 0) totals.first = value;
    if (k == grid.n) totals.last = value;
  }
  return totals;
}

// Records every block it sees.
class BlockRecorder final : public BlockObserver {
 public:
  void blockEvaluated(const EvaluatedBlock& block) override {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int k = 0; k < block.count; ++k) {
      float value;
      const bool failed = evaluateCompiled(*f_, block.abscissae[k], value) != 0;
      consistent_ = consistent_ && block.abscissae[k] == abscissa(*grid_, block.first + k) &&
                    block.failed[k] == failed && block.values[k] == (failed ? 0 : value);
    }
    failures_ += block.failures;
    ranges_.emplace_back(block.first, block.count);
  }

  BlockRecorder(const CompiledFunction& f, const Grid& grid) : f_(&f), grid_(&grid) {}
  std::vector<std::pair<long long, int>> ranges_;
  bool consistent_ = true;
  long long failures_ = 0;

 private:
  std::mutex mutex_;
  const CompiledFunction* f_;
  const Grid* grid_;
};

}  // namespace

// However many threads share the points, the totals are those of the points
// taken one after the other, to the bit.
TEST(PointRun, EveryThreadCountGivesTheSameTotals) {
  struct Case {
    const char* function;
    float a, b;
    long long n;
  };
  const Case cases[] = {
      {"sen(x)+2", 0, 1, 4},
      {"sen(x)+2", 0, 1, 100000},
      {"((x^2)*3)+1", -3, 2.5f, 3 * kRunBlock},       // the last block holds one point
      {"1/(x)", -1, 1, 2 * kRunBlock + 100},          // one point fails, at 0
      {"rad(x)", -1, 1, 9999},                        // half of them fail
  };
  WorkerPool none(0), one(1), many(std::max(usableCores() - 1, 3));
  for (const Case& c : cases) {
    const CompiledFunction f = compiledFromText(c.function);
    const Grid grid = makeGrid(c.a, c.b, c.n);
    const PointTotals expected = serialTotals(f, grid);
    for (WorkerPool* pool : {&none, &one, &many}) {
      const PointTotals got = evaluateGrid(f, grid, *pool);
      const std::string label = std::string(c.function) + " helpers " + std::to_string(pool->helpers());
      EXPECT_TRUE(sameInteger(sumInUnits(got.all), sumInUnits(expected.all))) << label;
      EXPECT_EQ(got.first, expected.first) << label;
      EXPECT_EQ(got.last, expected.last) << label;
      EXPECT_EQ(got.failed, expected.failed) << label;
    }
  }
}

// The observer sees each point once, in blocks that cover x_0 .. x_n, with
// the abscissae, values and failures the run used.
TEST(PointRun, TheObserverSeesEveryPointOnce) {
  const CompiledFunction f = compiledFromText("rad(x)");
  const Grid grid = makeGrid(-1, 3, 5 * kRunBlock + 17);
  WorkerPool pool(3);
  BlockRecorder recorder(f, grid);
  const PointTotals totals = evaluateGrid(f, grid, pool, &recorder);
  std::sort(recorder.ranges_.begin(), recorder.ranges_.end());
  long long next = 0;
  for (const auto& [first, count] : recorder.ranges_) {
    EXPECT_EQ(first, next);
    next = first + count;
  }
  EXPECT_EQ(next, grid.n + 1);
  EXPECT_TRUE(recorder.consistent_);
  EXPECT_EQ(recorder.failures_, totals.failed);
  EXPECT_GT(totals.failed, 0);
}

// The calling thread tells how far the run has come after each block it
// evaluates, never backwards; alone, it tells of every block.
TEST(PointRun, ProgressGrowsUpToThePoints) {
  const CompiledFunction f = compiledFromText("x");
  const Grid grid = makeGrid(0, 1, 40 * kRunBlock);
  for (int helpers : {0, 2}) {
    WorkerPool pool(helpers);
    std::vector<long long> seen;
    evaluateGrid(f, grid, pool, nullptr, [&](long long done) { seen.push_back(done); });
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << helpers;
    if (!seen.empty()) {
      EXPECT_LE(seen.back(), grid.n + 1) << helpers;
    }
    if (helpers == 0) {
      EXPECT_EQ(seen.size(), 41u);
      EXPECT_EQ(seen.back(), grid.n + 1);
    }
  }
}
