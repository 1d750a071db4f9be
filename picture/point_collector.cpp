#include "picture/point_collector.h"

#include <algorithm>
#include <cstring>
#include <vector>

void startCollecting(PointCollector& c, float a, float b, int columns) {
  c.a = a;
  c.b = b;
  c.columns = std::clamp(columns, 1, kMaxPictureColumns);
  placeThresholds(a, b, c.columns, c.threshold);
  std::lock_guard<std::mutex> held(c.adding);
  for (std::unique_ptr<ColumnCopy>& copy : c.copy) copy.reset();
  c.copy[0] = std::make_unique<ColumnCopy>(c.columns);
  c.copies.store(1, std::memory_order_release);
}

namespace {

// The column of a point at x: the first c with x < threshold[c + 1], else
// the last.
int columnOf(const PointCollector& c, float x) {
  return static_cast<int>(std::upper_bound(c.threshold + 1, c.threshold + c.columns, x) - (c.threshold + 1));
}

// The summaries of a block waiting to be merged, a few at a time: most
// blocks reach one or two columns, and a block over many columns, whose
// columns hold few points, takes the lock again every kWaiting of them.
constexpr int kWaiting = 16;

struct WaitingSummaries {
  int count = 0;
  int column[kWaiting];
  ColumnSummary summary[kWaiting];
};

// A copy of the columns made for a block that found every other copy
// taken, held by lock; nullptr where there are as many as may be.
ColumnCopy* addCopy(PointCollector& c, std::unique_lock<std::mutex>& lock) {
  std::lock_guard<std::mutex> held(c.adding);
  const int made = c.copies.load(std::memory_order_relaxed);
  if (made == kMaxColumnCopies) return nullptr;
  c.copy[made] = std::make_unique<ColumnCopy>(c.columns);
  lock = std::unique_lock<std::mutex>(c.copy[made]->lock);
  c.copies.store(made + 1, std::memory_order_release);
  return c.copy[made].get();
}

// The first copy of the columns found free, from one that the block's place
// in the run chooses (neighbouring blocks, which the run's threads hand
// over at about the same time, choose different ones), or a new one, held
// by lock; where there can be no more, that one, once it is free.
ColumnCopy& takeCopy(PointCollector& c, const PointBlock& block, std::unique_lock<std::mutex>& lock) {
  const int made = c.copies.load(std::memory_order_acquire);
  const int start = static_cast<int>(block.first / block.count % made);
  for (int k = 0; k < made; ++k) {
    ColumnCopy& copy = *c.copy[(start + k) % made];
    lock = std::unique_lock<std::mutex>(copy.lock, std::try_to_lock);
    if (lock.owns_lock()) return copy;
  }
  if (ColumnCopy* added = addCopy(c, lock)) return *added;
  lock = std::unique_lock<std::mutex>(c.copy[start]->lock);
  return *c.copy[start];
}

// The block's points whose index is below kEveryPointLimit, kept as they
// are, under the lock of a copy.
void keepEveryPoint(PointCollector& c, const PointBlock& block) {
  if (block.first >= kEveryPointLimit) return;
  const int first = static_cast<int>(block.first);
  const int n = std::min(block.count, kEveryPointLimit - first);
  std::memcpy(c.x + first, block.abscissae, n * sizeof(float));
  std::memcpy(c.value + first, block.values, n * sizeof(float));
  std::memcpy(c.failed + first, block.failed, n);
}

// Merges the waiting summaries into a copy of the columns; with the block's
// last ones, its count of points and of failed points too.
void mergeWaiting(PointCollector& c, const PointBlock& block, WaitingSummaries& waiting, bool blockDone) {
  std::unique_lock<std::mutex> lock;
  ColumnCopy& copy = takeCopy(c, block, lock);
  for (int k = 0; k < waiting.count; ++k) mergeSummary(copy.column[waiting.column[k]], waiting.summary[k]);
  waiting.count = 0;
  if (!blockDone) return;
  keepEveryPoint(c, block);
  copy.count += block.count;
  copy.failedCount += block.failures;
}

}  // namespace

// The hot path, on the thread that evaluated the block: the block is cut
// into the spans that fall in one column each, the end of each found by a
// binary search on the ascending abscissae, and each span summed up in one
// pass over its values (a second over its flags where a point failed).
void collectBlock(PointCollector& c, const PointBlock& block) {
  const unsigned char* failed = block.failures > 0 ? block.failed : nullptr;
  WaitingSummaries waiting;
  for (int k = 0; k < block.count;) {
    const int column = columnOf(c, block.abscissae[k]);
    // With many points a column, the rest of the block mostly lies in it:
    // one comparison of its last abscissa saves the search.
    const bool restInColumn = column + 1 == c.columns || block.abscissae[block.count - 1] < c.threshold[column + 1];
    const int end = restInColumn ? block.count
                                 : static_cast<int>(std::lower_bound(block.abscissae + k, block.abscissae + block.count,
                                                                     c.threshold[column + 1]) -
                                                    block.abscissae);
    waiting.column[waiting.count] = column;
    waiting.summary[waiting.count++] =
        summarizePoints(block.first + k, block.values + k, failed ? failed + k : nullptr, end - k);
    k = end;
    if (waiting.count == kWaiting && k < block.count) mergeWaiting(c, block, waiting, false);
  }
  mergeWaiting(c, block, waiting, true);
}

namespace {

// The graph's part of the columns: the points that did not fail, and where
// a failed point breaks the line before a column's first of them, which
// the indices of the failed points around it tell.
void makeGraphColumns(const ColumnSummary* column, PicturePoints& p) {
  bool failedSinceOk = false;  // a failed point after the last ok one so far
  for (int k = 0; k < p.columns; ++k) {
    const ColumnSummary& s = column[k];
    PictureColumn& col = p.column[k];
    col.failed = s.firstFailed != kNoIndex;
    if (s.okCount == 0) {
      failedSinceOk = failedSinceOk || col.failed;
      continue;
    }
    col.okCount = static_cast<int>(s.okCount);
    col.low = s.okValues.low;
    col.high = s.okValues.high;
    col.first = s.firstOk.value;
    col.last = s.lastOk.value;
    col.breakBefore = failedSinceOk || (col.failed && s.firstFailed < s.firstOk.index);
    failedSinceOk = s.lastFailed > s.lastOk.index;
  }
}

void setHeights(PictureColumn& col, const ValueRange& excess, const ValueRange& defect) {
  col.covered = 1;
  col.excessLow = excess.low;
  col.excessHigh = excess.high;
  col.defectLow = defect.low;
  col.defectHigh = defect.high;
}

// The rectangles' part of the columns. Rectangle k (from point k - 1 to
// point k) reaches the columns from that of point k - 1 to that of point k,
// with the height of point k in the right-point sum and of point k - 1 in
// the left-point sum. So a column of points takes in the right-point sum
// the heights of its points but point 0, and of the point after it; in the
// left-point sum those of its points but the last point of the run, and
// of the point before it. A column without points between two with points
// lies under one rectangle, from the point before it to the point after.
void makeRectangleColumns(const ColumnSummary* column, PicturePoints& p) {
  const long long lastIndex = p.count - 1;
  if (lastIndex < 1) return;
  std::vector<IndexedValue> next(p.columns);  // the first point after each column
  IndexedValue after;
  for (int k = p.columns - 1; k >= 0; --k) {
    next[k] = after;
    if (!isEmpty(column[k])) after = column[k].first;
  }
  IndexedValue previous;  // the last point before the column
  for (int k = 0; k < p.columns; ++k) {
    const ColumnSummary& s = column[k];
    ValueRange excess, defect;
    if (!isEmpty(s)) {
      excess = s.first.index == 0 ? s.valuesButFirst : s.values;
      defect = s.last.index == lastIndex ? s.valuesButLast : s.values;
    } else if (previous.index == kNoIndex || next[k].index == kNoIndex) {
      continue;
    }
    if (next[k].index != kNoIndex) widen(excess, next[k].value);
    if (previous.index != kNoIndex) widen(defect, previous.value);
    setHeights(p.column[k], excess, defect);
    if (!isEmpty(s)) previous = s.last;
  }
}

}  // namespace

void finishCollecting(PointCollector& c, PicturePoints& p) {
  startPicturePoints(p, c.a, c.b, c.columns);
  std::vector<ColumnSummary> column(c.columns);
  const int made = c.copies.load(std::memory_order_acquire);
  for (int n = 0; n < made; ++n) {
    ColumnCopy& copy = *c.copy[n];
    std::lock_guard<std::mutex> held(copy.lock);
    p.count += copy.count;
    p.failedCount += copy.failedCount;
    for (int k = 0; k < c.columns; ++k) mergeSummary(column[k], copy.column[k]);
  }
  if (p.count <= kEveryPointLimit) {
    std::memcpy(p.x, c.x, p.count * sizeof(float));
    std::memcpy(p.value, c.value, p.count * sizeof(float));
    std::memcpy(p.failed, c.failed, p.count);
    return;
  }
  p.decimated = true;
  std::fill(p.column, p.column + p.columns, PictureColumn{});
  makeGraphColumns(column.data(), p);
  makeRectangleColumns(column.data(), p);
}
