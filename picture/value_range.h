#pragma once

#include <limits>

// The least and the greatest of some values, as a run's picture keeps them
// for each pixel column.

struct ValueRange {
  float low = std::numeric_limits<float>::infinity();
  float high = -std::numeric_limits<float>::infinity();
};

// Here, as they are taken on the run's hot path.

// No value yet.
inline bool isEmpty(const ValueRange& range) { return range.low > range.high; }

inline void widen(ValueRange& range, float value) {
  range.low = value < range.low ? value : range.low;
  range.high = value > range.high ? value : range.high;
}

inline ValueRange joined(const ValueRange& one, const ValueRange& other) {
  return {one.low < other.low ? one.low : other.low, one.high > other.high ? one.high : other.high};
}

// The range of values[0 .. count - 1], empty for count <= 0. The run's hot
// path: every value of a run with a picture passes here. Where the build
// has the vector form (value_range_vector.cpp) and the processor AVX2, the
// values are taken eight at a time.
ValueRange rangeOf(const float* values, int count);

// The same, a value at a time: the vector form's stand-in.
ValueRange rangeOfEach(const float* values, int count);
