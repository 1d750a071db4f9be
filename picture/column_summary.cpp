/*
 * Sums up runs of consecutive points and merges such summaries by point index, so the order of
 * merging does not matter. Failed points count in the overall ranges with the value given for
 * them, but are kept out of the ok fields.
 */
#include "picture/column_summary.h"

#include <algorithm>

bool isEmpty(const ColumnSummary& summary) { return summary.first.index == kNoIndex; }

namespace {

// kNoIndex is -1, so a plain comparison would take "none" for the earliest point; later() needs no
// such care, since -1 loses to real indices.
bool before(long long index, long long other) { return other == kNoIndex || (index != kNoIndex && index < other); }

IndexedValue earlier(const IndexedValue& one, const IndexedValue& other) {
  return before(one.index, other.index) ? one : other;
}

IndexedValue later(const IndexedValue& one, const IndexedValue& other) {
  return one.index > other.index ? one : other;
}

// The graph's part of points where some failed: taken one by one.
void summarizeOkPoints(long long first, const float* values, const unsigned char* failed, int count,
                       ColumnSummary& s) {
  for (int k = 0; k < count; ++k) {
    const long long index = first + k;
    if (failed[k]) {
      if (s.firstFailed == kNoIndex) s.firstFailed = index;
      s.lastFailed = index;
      continue;
    }
    // Indices rise through the loop, so the first ok point is kept once and the last simply
    // overwritten.
    if (s.okCount++ == 0) s.firstOk = {index, values[k]};
    s.lastOk = {index, values[k]};
    widen(s.okValues, values[k]);
  }
}

}  // namespace

ColumnSummary summarizePoints(long long first, const float* values, const unsigned char* failed, int count) {
  ColumnSummary s;
  s.first = {first, values[0]};
  s.last = {first + count - 1, values[count - 1]};
  // One pass over the inner values serves every range.
  const ValueRange inner = rangeOf(values + 1, count - 2);
  if (count > 1) {
    s.valuesButFirst = s.valuesButLast = inner;
    widen(s.valuesButFirst, values[count - 1]);
    widen(s.valuesButLast, values[0]);
  }
  s.values = inner;
  widen(s.values, values[0]);
  widen(s.values, values[count - 1]);
  if (failed) {
    summarizeOkPoints(first, values, failed, count, s);
    return s;
  }
  s.okCount = count;
  s.firstOk = s.first;
  s.lastOk = s.last;
  s.okValues = s.values;
  return s;
}

void mergeSummary(ColumnSummary& into, const ColumnSummary& from) {
  if (isEmpty(from)) return;
  // An empty summary must not reach the comparisons below, where its index of -1 would pass for
  // the least.
  if (isEmpty(into)) {
    into = from;
    return;
  }
  // Of the two sets, the one whose first point is the first of both leaves
  // that point out, the other none of its own.
  const bool firstFrom = from.first.index < into.first.index;
  const bool lastFrom = from.last.index > into.last.index;
  // With points 0 to 4 in into and 5 to 9 in from, point 0 is the first of all: into gives its
  // range without it, from its whole range. These two lines need into.values before it is joined
  // below.
  into.valuesButFirst = firstFrom ? joined(from.valuesButFirst, into.values) : joined(into.valuesButFirst, from.values);
  into.valuesButLast = lastFrom ? joined(from.valuesButLast, into.values) : joined(into.valuesButLast, from.values);
  into.values = joined(into.values, from.values);
  if (firstFrom) into.first = from.first;
  if (lastFrom) into.last = from.last;

  into.okCount += from.okCount;
  into.firstOk = earlier(into.firstOk, from.firstOk);
  into.lastOk = later(into.lastOk, from.lastOk);
  into.okValues = joined(into.okValues, from.okValues);
  into.firstFailed = before(from.firstFailed, into.firstFailed) ? from.firstFailed : into.firstFailed;
  into.lastFailed = std::max(into.lastFailed, from.lastFailed);
}
