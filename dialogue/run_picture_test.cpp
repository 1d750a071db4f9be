#include "dialogue/run_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

namespace {

struct Points {
  std::vector<float> x, value;
  std::vector<unsigned char> failed;
};

// Points of a run on [-1, 1] with some failures, as the evaluation gives them.
Points runPoints(long long count) {
  Points p;
  for (long long k = 0; k < count; ++k) {
    p.x.push_back(static_cast<float>(-1 + 2.0 * k / (count - 1)));
    const bool fails = k % 997 == 13;
    p.failed.push_back(fails);
    p.value.push_back(fails ? 0 : static_cast<float>(std::sin(7 * p.x.back()) + 2));
  }
  return p;
}

auto fields(const PictureColumn& c) {
  return std::tie(c.okCount, c.low, c.high, c.first, c.last, c.failed, c.breakBefore, c.covered, c.excessLow,
                  c.excessHigh, c.defectLow, c.defectHigh);
}

}  // namespace

// Blocks come from the threads in any order; the collector gets them in the
// order of their points, so that it holds what the points in order give.
TEST(PictureFeed, HandsTheBlocksOverInTheOrderOfTheirPoints) {
  for (long long count : {300LL, 7LL * 4096 + 5}) {
    SCOPED_TRACE(count);
    const Points p = runPoints(count);
    auto reference = std::make_unique<PicturePoints>();
    startPicturePoints(*reference, -1, 1, kPictureColumns);
    addPicturePoints(*reference, p.x.data(), p.value.data(), p.failed.data(), static_cast<int>(count));

    std::vector<long long> starts;
    for (long long first = 0; first < count; first += 4096) starts.push_back(first);
    std::shuffle(starts.begin(), starts.end(), std::mt19937(7));
    auto fed = std::make_unique<PicturePoints>();
    startPicturePoints(*fed, -1, 1, kPictureColumns);
    PictureFeed feed(*fed);
    // Two threads at once, as a run's would.
    auto deliver = [&](std::size_t from) {
      for (std::size_t k = from; k < starts.size(); k += 2) {
        const long long first = starts[k];
        const int n = static_cast<int>(std::min<long long>(4096, count - first));
        const int failures = static_cast<int>(std::count(p.failed.begin() + first, p.failed.begin() + first + n, 1));
        feed.blockEvaluated({first, n, p.x.data() + first, p.value.data() + first, p.failed.data() + first, failures});
      }
    };
    std::thread other(deliver, 1);
    deliver(0);
    other.join();

    ASSERT_EQ(fed->count, reference->count);
    EXPECT_EQ(fed->failedCount, reference->failedCount);
    ASSERT_EQ(fed->decimated, reference->decimated);
    if (!fed->decimated) {
      for (long long k = 0; k < count; ++k) {
        EXPECT_EQ(fed->x[k], reference->x[k]);
        EXPECT_EQ(fed->value[k], reference->value[k]);
      }
    } else {
      for (int c = 0; c < reference->columns; ++c)
        ASSERT_TRUE(fields(fed->column[c]) == fields(reference->column[c])) << "column " << c;
    }
  }
}
