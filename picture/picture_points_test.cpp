#include "picture/picture_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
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
  float ind = a;
  for (int k = 0; k < count; ++k) {
    run.x.push_back(ind);
    const bool fails = k % 997 == 13 || (k > count / 2 && k < count / 2 + 40);
    float v = static_cast<float>(std::sin(ind * 37.0) * 3 + ind);
    if (k == count / 3) v = 1e30f;
    run.value.push_back(fails ? 0.0f : v);
    run.failed.push_back(fails);
    ind = ind + step;
  }
  return run;
}

void feed(PicturePoints& p, const RunPoints& run, int block) {
  for (std::size_t k = 0; k < run.x.size(); k += block) {
    const int n = static_cast<int>(std::min<std::size_t>(block, run.x.size() - k));
    addPicturePoints(p, run.x.data() + k, run.value.data() + k, run.failed.data() + k, n);
  }
}

// The columns computed the plain way, point by point, on the thresholds the
// collector chose.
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

TEST(PicturePoints, KeepsEveryPointUpToTheLimitThenFoldsThemIntoColumns) {
  const RunPoints run = makeRun(0, 0.002f, kEveryPointLimit + 1);
  auto p = std::make_unique<PicturePoints>();
  startPicturePoints(*p, 0, 1.1f, 300);
  addPicturePoints(*p, run.x.data(), run.value.data(), run.failed.data(), kEveryPointLimit - 1);
  addPicturePoints(*p, run.x.data() + kEveryPointLimit - 1, run.value.data() + kEveryPointLimit - 1,
                   run.failed.data() + kEveryPointLimit - 1, 1);
  ASSERT_FALSE(p->decimated);
  ASSERT_EQ(p->count, kEveryPointLimit);
  EXPECT_TRUE(std::equal(run.x.begin(), run.x.end() - 1, p->x));
  EXPECT_TRUE(std::equal(run.value.begin(), run.value.end() - 1, p->value));

  addPicturePoints(*p, &run.x.back(), &run.value.back(), &run.failed.back(), 1);
  ASSERT_TRUE(p->decimated);
  EXPECT_EQ(p->count, kEveryPointLimit + 1);
  expectSameColumns(referenceColumns(*p, run), *p);
}

// Dense runs (many points a column, a spike, failures alone and in a row)
// and sparse ones (rectangles wider than a column), cut into blocks of
// every kind: the columns are those of the point-by-point reckoning, and
// the failed points are all counted.
struct RunCase {
  float a, step;
  int count, columns;
};
const RunCase kRunCases[] = {
    {0, 1.0f / 200000, 200001, 1000},  // 200 points a column
    {-1, 2.0f / 700, 701, 1000},       // a rectangle spans one to two columns
    {3, 0.25f, 600, 37},
};

TEST(PicturePoints, ColumnsAreThoseOfThePointByPointReckoningWhateverTheBlocks) {
  for (const RunCase& c : kRunCases) {
    const RunPoints run = makeRun(c.a, c.step, c.count);
    const std::vector<PictureColumn>* want = nullptr;
    std::vector<PictureColumn> reference;
    for (int block : {c.count, 1, 7, 502, 4096}) {
      SCOPED_TRACE(testing::Message() << "count " << c.count << " block " << block);
      auto p = std::make_unique<PicturePoints>();
      startPicturePoints(*p, c.a, run.x.back(), c.columns);
      feed(*p, run, block);
      ASSERT_TRUE(p->decimated);
      if (!want) {
        reference = referenceColumns(*p, run);
        want = &reference;
      }
      expectSameColumns(*want, *p);
      EXPECT_EQ(p->failedCount, std::count(run.failed.begin(), run.failed.end(), 1));
    }
    // The spike is in the graph.
    float highest = 0;
    for (const PictureColumn& col : reference) highest = std::max(highest, col.okCount ? col.high : 0);
    EXPECT_EQ(highest, 1e30f);
  }
}

// The same runs with each block folded on its own and merged in order, as
// the evaluating threads and the calling thread share them: blocks of one
// point, blocks that fail whole, blocks across the switch from every point
// to the columns, and blocks spanning more columns than a block's folding
// holds.
TEST(PicturePoints, BlocksFoldedApartAndMergedGiveTheSameColumns) {
  for (const RunCase& c : kRunCases) {
    const RunPoints run = makeRun(c.a, c.step, c.count);
    for (int block : {1, 7, 300, 502, 4096}) {
      SCOPED_TRACE(testing::Message() << "count " << c.count << " block " << block);
      auto p = std::make_unique<PicturePoints>();
      startPicturePoints(*p, c.a, run.x.back(), c.columns);
      auto folded = std::make_unique<PictureBlockColumns>();
      for (std::size_t k = 0; k < run.x.size(); k += block) {
        const int n = static_cast<int>(std::min<std::size_t>(block, run.x.size() - k));
        // As the run gives them: no flags for a block without failed points.
        const unsigned char* failed = run.failed.data() + k;
        const bool anyFailed = std::count(failed, failed + n, 1) > 0;
        foldPictureBlock(*p, run.x.data() + k, run.value.data() + k, anyFailed ? failed : nullptr, n, *folded);
        addPictureBlock(*p, *folded, run.x.data() + k, run.value.data() + k, run.failed.data() + k, n);
      }
      ASSERT_TRUE(p->decimated);
      EXPECT_EQ(p->count, c.count);
      expectSameColumns(referenceColumns(*p, run), *p);
      EXPECT_EQ(p->failedCount, std::count(run.failed.begin(), run.failed.end(), 1));
    }
  }
}

}  // namespace
