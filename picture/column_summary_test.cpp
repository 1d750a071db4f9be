#include "picture/column_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

namespace {

auto fields(const ColumnSummary& s) {
  return std::tie(s.first.index, s.first.value, s.last.index, s.last.value, s.values.low, s.values.high,
                  s.valuesButFirst.low, s.valuesButFirst.high, s.valuesButLast.low, s.valuesButLast.high,
                  s.okCount, s.firstOk.index, s.firstOk.value, s.lastOk.index, s.lastOk.value, s.okValues.low,
                  s.okValues.high, s.firstFailed, s.lastFailed);
}

// Points cut into pieces of every length (one point, failed whole, none
// failed), each summed up on its own and merged in a random order: the
// summary of all of them at once.
TEST(ColumnSummary, PiecesMergedInAnyOrderGiveTheSummaryOfAllTheirPoints) {
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    const int count = 1 + static_cast<int>(random() % 60);
    const long long first = random() % 3 == 0 ? 0 : 1000 + random() % 100;
    std::vector<float> values(count);
    std::vector<unsigned char> failed(count);
    for (int k = 0; k < count; ++k) {
      failed[k] = random() % 4 == 0;
      values[k] = failed[k] ? 0 : static_cast<float>(static_cast<int>(random() % 200) - 100);
    }
    const ColumnSummary whole = summarizePoints(first, values.data(), failed.data(), count);

    std::vector<ColumnSummary> pieces;
    for (int k = 0; k < count;) {
      const int n = std::min(count - k, 1 + static_cast<int>(random() % 8));
      const bool anyFailed = std::count(failed.begin() + k, failed.begin() + k + n, 1) > 0;
      pieces.push_back(summarizePoints(first + k, values.data() + k, anyFailed ? failed.data() + k : nullptr, n));
      k += n;
    }
    std::shuffle(pieces.begin(), pieces.end(), random);
    // Merged pairwise at random places, as summaries meet from many blocks.
    while (pieces.size() > 1) {
      const std::size_t at = random() % (pieces.size() - 1);
      mergeSummary(pieces[at], pieces[at + 1]);
      pieces.erase(pieces.begin() + at + 1);
    }
    ColumnSummary merged;
    mergeSummary(merged, pieces[0]);
    ASSERT_TRUE(fields(merged) == fields(whole)) << "round " << round;
  }
}

// The ranges that leave out the first or the last point, and the ok
// points' first, last and range, on a few points by hand.
TEST(ColumnSummary, KnowsTheRangesBesideTheFirstAndTheLastPointAndTheOkOnes) {
  const float values[] = {9, 2, 0, 5, -7};
  const unsigned char failed[] = {0, 0, 1, 0, 1};
  ColumnSummary s = summarizePoints(20, values, failed, 5);
  EXPECT_EQ(s.values.low, -7);
  EXPECT_EQ(s.values.high, 9);
  EXPECT_EQ(s.valuesButFirst.high, 5);
  EXPECT_EQ(s.valuesButLast.low, 0);
  EXPECT_EQ(s.okCount, 3);
  EXPECT_EQ(s.firstOk.index, 20);
  EXPECT_EQ(s.lastOk.index, 23);
  EXPECT_EQ(s.lastOk.value, 5);
  EXPECT_EQ(s.okValues.low, 2);
  EXPECT_EQ(s.firstFailed, 22);
  EXPECT_EQ(s.lastFailed, 24);

  const ColumnSummary one = summarizePoints(7, values, nullptr, 1);
  EXPECT_TRUE(isEmpty(one.valuesButFirst));
  EXPECT_TRUE(isEmpty(one.valuesButLast));
  EXPECT_EQ(one.firstFailed, kNoIndex);
}

}  // namespace
