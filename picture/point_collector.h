#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "picture/column_summary.h"
#include "picture/picture_points.h"

// Collects a run's points for its picture from the run's blocks, which come
// from any thread, at any time, in any order: a block is summed up by
// column on the thread that hands it over (the run's hot path, beside the
// evaluation), and its few summaries are merged into the collector's under
// a lock. The points of index below kEveryPointLimit are kept as they are,
// for a run that has no more.

// One block of the run's points: count points of indices first, first + 1,
// ..., abscissae ascending, values as the sums take them (0 where the point
// failed), failed 1 where it did; failures of them failed.
struct PointBlock {
  long long first = 0;
  int count = 0;
  const float* abscissae = nullptr;
  const float* values = nullptr;
  const unsigned char* failed = nullptr;
  int failures = 0;
};

// The columns' summaries are kept in copies, each under a lock of its own:
// a block's summaries go into the first copy it finds free, and where every
// copy is taken, into one made for it, so that the run's threads, which hand
// over a block every few microseconds each and mostly into the same column,
// seldom wait for one another (under one lock they queue up on a machine of
// many cores), and a run on one thread keeps one copy. The copies are merged
// into one at the end.
constexpr int kMaxColumnCopies = 16;

struct ColumnCopy {
  explicit ColumnCopy(int columns) : column(columns) {}
  std::mutex lock;  // over everything below
  long long count = 0;
  long long failedCount = 0;
  std::vector<ColumnSummary> column;
};

struct PointCollector {
  float a = 0, b = 0;
  int columns = 0;
  float threshold[kMaxPictureColumns + 1];  // as PicturePoints has them
  // Each point written by the one block that holds it, under the lock of
  // the copy that block takes.
  float x[kEveryPointLimit];
  float value[kEveryPointLimit];
  unsigned char failed[kEveryPointLimit];
  // copy[0 .. copies - 1] are made; a copy is added under adding.
  std::mutex adding;
  std::atomic<int> copies{0};
  std::unique_ptr<ColumnCopy> copy[kMaxColumnCopies];
};

// Starts an empty collection for a run on [a, b] (b >= a) drawn with columns
// pixel columns (1 to kMaxPictureColumns) between a and b.
void startCollecting(PointCollector& collector, float a, float b, int columns);

// Adds a block (count >= 1) of points no other block holds. Safe on any
// thread, beside other calls.
void collectBlock(PointCollector& collector, const PointBlock& block);

// The picture's points, once blocks holding every point of indices 0 to
// count - 1 are collected.
void finishCollecting(PointCollector& collector, PicturePoints& points);
