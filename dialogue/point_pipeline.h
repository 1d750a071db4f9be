#pragma once

#include <atomic>
#include <functional>

#include "dialogue/parallel_points.h"
#include "dialogue/picture_points.h"
#include "dialogue/running_sum.h"
#include "evaluator/compiled_function.h"

// The evaluation loop of a run as a pipeline over a ring of blocks of
// abscissae. The calling thread walks the abscissae of a block; the pool's
// threads evaluate the blocks in their order; the calling thread adds the
// values of each evaluated block to the running sum, in order, and walks the
// next block in the same loop. When it has nothing of its own to do it
// evaluates a block too, so that on one core it does everything itself, and
// it takes over a block that a stalled helper holds up.

// Small enough that a block's arrays stay in the cache and the pipeline
// fills at once; large enough that the hand-over of a block costs little
// next to its walk and sum.
constexpr int kBlockPoints = 4096;

struct PointBlock {
  // The abscissae from start on, written by the walk when the calling thread
  // evaluates every block itself, else by the thread that evaluates them:
  // the same additions from start give the same abscissae.
  float start = 0;
  bool abscissaeWritten = false;
  float abscissae[kBlockPoints];
  float values[kBlockPoints];
  unsigned char failed[kBlockPoints];  // 1 where the evaluation failed (value 0)
  int count = 0;                       // abscissae in the block
  int failures = 0;                    // how many of them failed
  // For a run with a picture, the block folded into its columns by the
  // thread that evaluated it (else made is false).
  PictureBlockColumns picture;
  // The hand-over between the threads, each word 1 + the index in the run of
  // the block that stands here once its abscissae are all written (walked)
  // and once its values are (evaluated).
  alignas(64) std::atomic<int> walked{0};
  std::atomic<int> evaluated{0};
};

// Called on the calling thread for each block, in order, once its values
// are known and before they are added: the run tells of failed points here.
using BlockEvaluated = std::function<void(const PointBlock& block)>;

// f at every abscissa of the walk from a by passo for as long as it is not
// above b, added to sum in the order of the abscissae, as if one point after
// the other were evaluated and added. total, the number of abscissae or an
// estimate of it, decides how many of the pool's threads take part. The
// walk must end (abscissae.h says when it does). With picture, each block
// is also folded for it (foldPictureBlock) by the thread that evaluates it,
// for evaluated to add with addPictureBlock.
void sumPointsInOrder(const CompiledFunction& f, float a, float b, float passo, long long total,
                      RunningSum& sum, EvaluationPool& pool, const BlockEvaluated& evaluated,
                      const PicturePoints* picture = nullptr);

// A helper that holds the block to add for longer than takeOverAfter times
// what evaluating a block takes the calling thread (a helper the system
// leaves without a core) has the block evaluated again by the calling
// thread; 0 does so with every block it would wait for. The tests also
// stall helpers: beforeHelperEvaluates, when set, is called by a helper
// with the index of each block it is about to evaluate.
struct TakeOver {
  int takeOverAfter = 2;
  std::function<void(int index)> beforeHelperEvaluates;
};
void sumPointsInOrder(const CompiledFunction& f, float a, float b, float passo, long long total,
                      RunningSum& sum, EvaluationPool& pool, const BlockEvaluated& evaluated,
                      const TakeOver& takeOver, const PicturePoints* picture = nullptr);
