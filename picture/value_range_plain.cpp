#include "picture/value_range.h"

// Where the build has no vector form, every range is taken a value at a
// time.
ValueRange rangeOf(const float* values, int count) { return rangeOfEach(values, count); }
