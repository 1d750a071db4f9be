#include "integration/point_run.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "evaluator/compiled_evaluation.h"

namespace {

// What one thread of a run gathers, apart from the others' (a cache line of
// its own, so that no two threads write the same one).
struct alignas(64) ThreadTotals {
  ExactSum sum;
  long long failed = 0;
};

// The arrays of one block, on the heap: a thread's stack may be small.
struct BlockArrays {
  float abscissae[kRunBlock];
  float values[kRunBlock];
  unsigned char failed[kRunBlock];
};

// The last points of a block that fill no whole batch are evaluated as one,
// padded with the block's last abscissa.
void evaluateTail(const CompiledFunction& f, const float* xs, int count, float* values,
                  unsigned char* failed) {
  float paddedXs[kBatch];
  float paddedValues[kBatch];
  unsigned char paddedFailed[kBatch];
  std::fill(std::copy(xs, xs + count, paddedXs), paddedXs + kBatch, xs[count - 1]);
  evaluateCompiledBatch(f, paddedXs, paddedValues, paddedFailed);
  std::copy(paddedValues, paddedValues + count, values);
  std::copy(paddedFailed, paddedFailed + count, failed);
}

// Evaluates the points first .. first + count - 1 into block and adds their
// values to totals; gives how many failed.
int evaluateBlock(const CompiledFunction& f, const Grid& grid, long long first, int count,
                  BlockArrays& block, ThreadTotals& totals) {
  fillAbscissae(grid, first, count, block.abscissae);
  for (int k = 0; k < count; k += kBatch) {
    const int batch = std::min(kBatch, count - k);
    if (batch == kBatch) {
      evaluateCompiledBatch(f, block.abscissae + k, block.values + k, block.failed + k);
    } else {
      evaluateTail(f, block.abscissae + k, batch, block.values + k, block.failed + k);
    }
  }
  // The block's values are still in the cache.
  addToSum(totals.sum, block.values, count);
  // Most runs have no failed point: one fast search finds that.
  int failures = 0;
  if (std::memchr(block.failed, 1, count) != nullptr) {
    for (int k = 0; k < count; ++k) failures += block.failed[k];
  }
  totals.failed += failures;
  return failures;
}

}  // namespace

PointTotals evaluateGrid(const CompiledFunction& f, const Grid& grid, WorkerPool& pool,
                         BlockObserver* observer, const RunProgress& progress) {
  const long long points = grid.n + 1;
  const long long blocks = (points + kRunBlock - 1) / kRunBlock;
  const int helpers = static_cast<int>(std::min<long long>(pool.helpers(), blocks - 1));
  std::unique_ptr<ThreadTotals[]> perThread(new ThreadTotals[helpers + 1]);
  std::atomic<long long> nextBlock{0};
  std::atomic<long long> done{0};
  PointTotals totals;

  pool.run(helpers, [&](int worker) {
    const std::unique_ptr<BlockArrays> arrays(new BlockArrays);
    BlockArrays& block = *arrays;
    for (long long index; (index = nextBlock.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
      const long long first = index * kRunBlock;
      const int count = static_cast<int>(std::min<long long>(kRunBlock, points - first));
      const int failures = evaluateBlock(f, grid, first, count, block, perThread[worker]);
      // Each end point is in exactly one block, so one thread writes it.
      if (first == 0) totals.first = block.values[0];
      if (first + count == points) totals.last = block.values[count - 1];
      if (observer != nullptr) {
        observer->blockEvaluated({first, count, block.abscissae, block.values, block.failed, failures});
      }
      const long long sofar = done.fetch_add(count, std::memory_order_relaxed) + count;
      if (worker == 0 && progress) progress(sofar);
    }
  });

  for (int worker = 0; worker <= helpers; ++worker) {
    mergeSums(totals.all, perThread[worker].sum);
    totals.failed += perThread[worker].failed;
  }
  return totals;
}
