#include "picture/value_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Across the vector form's rows and their remainders: the least and the
// greatest of every count of values, wherever the extremes stand, as a
// value at a time gives them.
TEST(ValueRange, RangeOfHasTheLeastAndTheGreatestOfAnyCount) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> value(-100, 100);
  for (int count = 1; count <= 140; ++count) {
    for (int extreme = 0; extreme < count; ++extreme) {
      std::vector<float> values(count);
      for (float& v : values) v = value(random);
      values[extreme] = extreme % 2 ? 1e30f : -1e30f;
      const ValueRange range = rangeOf(values.data(), count), each = rangeOfEach(values.data(), count);
      ASSERT_EQ(range.low, *std::min_element(values.begin(), values.end())) << count << " " << extreme;
      ASSERT_EQ(range.high, *std::max_element(values.begin(), values.end())) << count << " " << extreme;
      ASSERT_EQ(each.low, range.low);
      ASSERT_EQ(each.high, range.high);
    }
  }
}

TEST(ValueRange, EmptyUntilAValueAndJoinedWithTheEmptyAsItWas) {
  EXPECT_TRUE(isEmpty(rangeOf(nullptr, 0)));
  ValueRange range;
  EXPECT_TRUE(isEmpty(range));
  widen(range, -3);
  EXPECT_FALSE(isEmpty(range));
  const ValueRange same = joined(range, ValueRange{});
  EXPECT_EQ(same.low, -3);
  EXPECT_EQ(same.high, -3);
}

}  // namespace
