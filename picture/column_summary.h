#pragma once

#include "picture/value_range.h"

// What one pixel column of a run's picture keeps of the points that fall in
// it, in a size that does not grow with them and in a form that merges in
// any order: each point is known by its index k in the run, so the
// summaries of two sets of points that share none give, merged either way
// round, the summary of all of them. The run's blocks can then be summed up
// on whichever thread evaluated them, whenever they come.

constexpr long long kNoIndex = -1;

// A point by its index in the run (kNoIndex for none) and its value.
struct IndexedValue {
  long long index = kNoIndex;
  float value = 0;
};

struct ColumnSummary {
  // Every point, with its value as the sums take it (0 where it failed):
  // those are the heights of the rectangles that reach into the column.
  IndexedValue first, last;   // the points of least and greatest index
  ValueRange values;          // of every point
  ValueRange valuesButFirst;  // of every point but first
  ValueRange valuesButLast;   // of every point but last
  // The points that did not fail, which the graph goes through.
  long long okCount = 0;
  IndexedValue firstOk, lastOk;
  ValueRange okValues;
  // The least and the greatest index of a failed point.
  long long firstFailed = kNoIndex, lastFailed = kNoIndex;
};

bool isEmpty(const ColumnSummary& summary);

// The summary of count points (count >= 1) of indices first, first + 1, ...:
// values as the sums take them, failed 1 where the point failed, or nullptr
// where none did.
ColumnSummary summarizePoints(long long first, const float* values, const unsigned char* failed, int count);

// Merges from, which shares no point with into, into into.
void mergeSummary(ColumnSummary& into, const ColumnSummary& from);
