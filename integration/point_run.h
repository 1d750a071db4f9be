#pragma once

#include <functional>

#include "evaluator/compiled_function.h"
#include "integration/abscissae.h"
#include "integration/exact_sum.h"
#include "integration/worker_pool.h"

// The points of an integration run: f at every abscissa x_0 .. x_n of the
// grid, each point on its own, and the exact sum of their values. Points
// share nothing and the sum does not depend on the order of its terms, so
// the run cuts the points into blocks that the pool's threads claim one
// after another; every thread count gives the same sums to the bit.

// A block of evaluated points, as the run hands it to an observer.
struct EvaluatedBlock {
  long long first = 0;  // the index k of its first point
  int count = 0;
  const float* abscissae = nullptr;
  const float* values = nullptr;        // 0 where the point failed
  const unsigned char* failed = nullptr;  // 1 where it failed
  int failures = 0;
};

// Sees every block of a run once it is evaluated, on whichever thread
// evaluated it, several at a time and in no particular order: it must
// take care of its own locking.
class BlockObserver {
 public:
  virtual void blockEvaluated(const EvaluatedBlock& block) = 0;

 protected:
  ~BlockObserver() = default;
};

// Points in a block: a block's arrays stay in the cache, and claiming one
// costs little next to evaluating it.
constexpr int kRunBlock = 4096;

struct PointTotals {
  ExactSum all;          // the sum of every value, a failed point counting 0
  float first = 0;       // f(x_0), 0 if it failed
  float last = 0;        // f(x_n)
  long long failed = 0;  // points where f failed
};

// Called on the calling thread between the blocks it evaluates, with the
// points evaluated so far on all threads.
using RunProgress = std::function<void(long long done)>;

// Evaluates f at the n + 1 abscissae of grid, on the calling thread and as
// many of the pool's threads as the points are worth. observer and progress
// may be empty.
PointTotals evaluateGrid(const CompiledFunction& f, const Grid& grid, WorkerPool& pool,
                         BlockObserver* observer = nullptr, const RunProgress& progress = {});
