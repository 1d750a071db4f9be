#include "picture/point_collector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

struct RunPoints {
  std::vector<float> x, value;
  std::vector<unsigned char> failed;
};

// count abscissae walked from a by step, values of a wiggly function, some
// points failed (value 0, as the sums use them) and one spike.
RunPoints makeRun(float a, float step, int count) {
  RunPoints run;
  float x = a;
  for (int k = 0; k < count; ++k) {
    run.x.push_back(x);
    const bool fails = k % 997 == 13 || (k > count / 2 && k < count / 2 + 40);
    float v = static_cast<float>(std::sin(x * 37.0) * 3 + x);
    if (k == count / 3) v = 1e30f;
    run.value.push_back(fails ? 0.0f : v);
    run.failed.push_back(fails);
    x = x + step;
  }
  return run;
}

PointBlock blockOf(const RunPoints& run, long long first, int count) {
  const unsigned char* failed = run.failed.data() + first;
  return {first, count, run.x.data() + first, run.value.data() + first, failed,
          static_cast<int>(std::count(failed, failed + count, 1))};
}

std::vector<PointBlock> blocksOf(const RunPoints& run, int size) {
  std::vector<PointBlock> blocks;
  const long long count = static_cast<long long>(run.x.size());
  for (long long first = 0; first < count; first += size)
    blocks.push_back(blockOf(run, first, static_cast<int>(std::min<long long>(size, count - first))));
  return blocks;
}

// The picture's points from the blocks as they are given, on one thread.
std::unique_ptr<PicturePoints> collected(float a, float b, int columns, const std::vector<PointBlock>& blocks) {
  auto collector = std::make_unique<PointCollector>();
  startCollecting(*collector, a, b, columns);
  for (const PointBlock& block : blocks) collectBlock(*collector, block);
  auto p = std::make_unique<PicturePoints>();
  finishCollecting(*collector, *p);
  return p;
}

// The same blocks shuffled and handed over by several threads at once, as
// a run's threads hand theirs.
std::unique_ptr<PicturePoints> collectedAtOnce(float a, float b, int columns, std::vector<PointBlock> blocks,
                                               unsigned seed) {
  std::shuffle(blocks.begin(), blocks.end(), std::mt19937(seed));
  auto collector = std::make_unique<PointCollector>();
  startCollecting(*collector, a, b, columns);
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (std::size_t k = t; k < blocks.size(); k += kThreads) collectBlock(*collector, blocks[k]);
    });
  for (std::thread& thread : threads) thread.join();
  auto p = std::make_unique<PicturePoints>();
  finishCollecting(*collector, *p);
  return p;
}

// The columns computed the plain way, point by point in order, on the
// thresholds the collector chose.
std::vector<PictureColumn> referenceColumns(const PicturePoints& p, const RunPoints& run) {
  std::vector<PictureColumn> columns(p.columns, PictureColumn{});
  auto columnOf = [&](float x) {
    int c = 0;
    while (c + 1 < p.columns && x >= p.threshold[c + 1]) ++c;
    return c;
  };
  auto widen = [](float& low, float& high, float v) {
    low = std::min(low, v);
    high = std::max(high, v);
  };
  bool failedSinceOk = false;
  int previousColumn = 0;
  for (std::size_t k = 0; k < run.x.size(); ++k) {
    const int c = columnOf(run.x[k]);
    PictureColumn& col = columns[c];
    if (run.failed[k]) {
      col.failed = 1;
      failedSinceOk = true;
    } else {
      const float v = run.value[k];
      if (col.okCount++ == 0) {
        col.low = col.high = col.first = v;
        col.breakBefore = failedSinceOk;
      }
      widen(col.low, col.high, v);
      col.last = v;
      failedSinceOk = false;
    }
    if (k > 0) {
      for (int d = previousColumn; d <= c; ++d) {
        PictureColumn& r = columns[d];
        if (!r.covered) {
          r.covered = 1;
          r.excessLow = r.excessHigh = run.value[k];
          r.defectLow = r.defectHigh = run.value[k - 1];
        }
        widen(r.excessLow, r.excessHigh, run.value[k]);
        widen(r.defectLow, r.defectHigh, run.value[k - 1]);
      }
    }
    previousColumn = c;
  }
  return columns;
}

void expectSameColumns(const std::vector<PictureColumn>& want, const PicturePoints& p) {
  for (int c = 0; c < p.columns; ++c) {
    SCOPED_TRACE(c);
    const PictureColumn& got = p.column[c];
    ASSERT_EQ(got.okCount, want[c].okCount);
    ASSERT_EQ(got.failed, want[c].failed);
    ASSERT_EQ(got.covered, want[c].covered);
    if (got.okCount) {
      ASSERT_EQ(got.breakBefore, want[c].breakBefore);
      ASSERT_EQ(got.low, want[c].low);
      ASSERT_EQ(got.high, want[c].high);
      ASSERT_EQ(got.first, want[c].first);
      ASSERT_EQ(got.last, want[c].last);
    }
    if (got.covered) {
      ASSERT_EQ(got.excessLow, want[c].excessLow);
      ASSERT_EQ(got.excessHigh, want[c].excessHigh);
      ASSERT_EQ(got.defectLow, want[c].defectLow);
      ASSERT_EQ(got.defectHigh, want[c].defectHigh);
    }
  }
}

// Up to the limit every point is kept as it was, whatever the order of the
// blocks; one point more and they are columns.
TEST(PointCollector, KeepsEveryPointUpToTheLimitThenFoldsThemIntoColumns) {
  const RunPoints kept = makeRun(0, 0.002f, kEveryPointLimit);
  const auto p = collectedAtOnce(0, 1.1f, 300, blocksOf(kept, 7), 1);
  ASSERT_FALSE(p->decimated);
  ASSERT_EQ(p->count, kEveryPointLimit);
  EXPECT_TRUE(std::equal(kept.x.begin(), kept.x.end(), p->x));
  EXPECT_TRUE(std::equal(kept.value.begin(), kept.value.end(), p->value));
  EXPECT_TRUE(std::equal(kept.failed.begin(), kept.failed.end(), p->failed));
  EXPECT_EQ(p->failedCount, std::count(kept.failed.begin(), kept.failed.end(), 1));

  const RunPoints run = makeRun(0, 0.002f, kEveryPointLimit + 1);
  const auto more = collected(0, 1.1f, 300, blocksOf(run, 7));
  ASSERT_TRUE(more->decimated);
  EXPECT_EQ(more->count, kEveryPointLimit + 1);
  expectSameColumns(referenceColumns(*more, run), *more);
}

// Dense runs (many points a column, a spike, failures alone and in a row)
// and sparse ones (rectangles wider than a column), cut into blocks of
// every kind (of one point, failed whole, across the limit of every point,
// over more columns than a block's summaries wait for) and handed over in
// order or shuffled on several threads at once: the columns are those of
// the point-by-point reckoning, and the failed points are all counted.
TEST(PointCollector, ColumnsAreThoseOfThePointByPointReckoningWhateverTheBlocksAndTheirOrder) {
  const struct {
    float a, step;
    int count, columns;
  } cases[] = {
      {0, 1.0f / 200000, 200001, 1000},  // 200 points a column
      {-1, 2.0f / 700, 701, 1000},       // a rectangle spans one to two columns
      {3, 0.25f, 600, 37},
  };
  for (const auto& c : cases) {
    const RunPoints run = makeRun(c.a, c.step, c.count);
    const float b = run.x.back();
    const auto first = collected(c.a, b, c.columns, blocksOf(run, c.count));
    const std::vector<PictureColumn> reference = referenceColumns(*first, run);
    for (int size : {c.count, 1, 7, 502, 4096}) {
      const std::vector<PointBlock> blocks = blocksOf(run, size);
      for (bool atOnce : {false, true}) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " block " << size << (atOnce ? " at once" : ""));
        const auto p = atOnce ? collectedAtOnce(c.a, b, c.columns, blocks, size) : collected(c.a, b, c.columns, blocks);
        ASSERT_TRUE(p->decimated);
        EXPECT_EQ(p->count, c.count);
        EXPECT_EQ(p->failedCount, std::count(run.failed.begin(), run.failed.end(), 1));
        expectSameColumns(reference, *p);
      }
    }
    // The spike is in the graph.
    float highest = 0;
    for (const PictureColumn& col : reference) highest = std::max(highest, col.okCount ? col.high : 0);
    EXPECT_EQ(highest, 1e30f);
  }
}

}  // namespace
