#include "dialogue/running_sum.h"

#include <gtest/gtest.h>

#include <vector>


namespace {

// Values whose float sum depends on the order of the additions: large and
// small ones in turn, so that a sum taken in another order or at another
// precision comes out different.
std::vector<float> orderSensitiveValues(int count) {
  std::vector<float> values(count);
  for (int k = 0; k < count; ++k) values[k] = (k % 3 == 0) ? 16777216.0f : 0.75f + k * 1e-3f;
  return values;
}

}  // namespace

TEST(RunningSum, AddsInOrderAndKeepsTheFirstAndTheLastValue) {
  const std::vector<float> values = orderSensitiveValues(100);
  float expected = 0;
  for (float v : values) expected = expected + v;
  RunningSum sum;
  addValues(sum, values.data(), 40);
  addValues(sum, values.data() + 40, 0);
  addValues(sum, values.data() + 40, 60);
  EXPECT_EQ(sum.som, expected);
  EXPECT_EQ(sum.prim, values[0]);
  EXPECT_EQ(sum.ulti, values[99]);
  EXPECT_EQ(sum.added, 100);
}
