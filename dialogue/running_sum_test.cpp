#include "dialogue/running_sum.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialogue/abscissae.h"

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

// The fused loop gives what the walk and the sum give one after the other,
// whichever of the two ends first, with the abscissae written or not.
TEST(RunningSum, AddingWhileWalkingIsAddingThenWalking) {
  struct Case {
    int count;     // values added
    int capacity;  // abscissae walked at most
    float b;       // where the walk ends
  };
  const Case cases[] = {
      {8, 8, 100},   // both full
      {3, 8, 100},   // the values run out first
      {8, 3, 100},   // the walk's room runs out first
      {8, 8, 2.6f},  // the walk ends at b within the block
      {0, 5, 100},   // nothing to add
      {5, 0, 100},   // nothing to walk
      {6, 6, -1},    // the walk has already ended
  };
  const std::vector<float> values = orderSensitiveValues(8);
  for (const Case& c : cases) {
    for (bool write : {true, false}) {
      RunningSum fused{1.5f, 7, 9, 4};
      float ind = 0.5f;
      float out[8] = {};
      const int walked = addValuesWalking(fused, values.data(), c.count, ind, c.b, 0.25f,
                                          write ? out : nullptr, c.capacity);

      RunningSum apart{1.5f, 7, 9, 4};
      addValues(apart, values.data(), c.count);
      float expectedInd = 0.5f;
      float expectedOut[8] = {};
      const int expectedWalked = fillAbscissae(expectedInd, c.b, 0.25f, expectedOut, c.capacity);

      const auto where = ::testing::Message() << c.count << " " << c.capacity << " " << c.b
                                              << (write ? " written" : " skipped");
      EXPECT_EQ(walked, expectedWalked) << where;
      EXPECT_EQ(ind, expectedInd) << where;
      if (write) {
        for (int k = 0; k < expectedWalked; ++k) EXPECT_EQ(out[k], expectedOut[k]) << where;
      }
      EXPECT_EQ(fused.som, apart.som) << where;
      EXPECT_EQ(fused.prim, 7) << where;  // not the first values added
      EXPECT_EQ(fused.ulti, apart.ulti) << where;
      EXPECT_EQ(fused.added, apart.added) << where;
    }
  }
}
