/*
 * Widens an empty range by one value after another, in order.
 */
#include "picture/value_range.h"

ValueRange rangeOfEach(const float* values, int count) {
  ValueRange range;
  for (int k = 0; k < count; ++k) widen(range, values[k]);
  return range;
}
