#pragma once

#include <atomic>
#include <chrono>
#include <functional>

#include "dialogue/parallel_points.h"
#include "dialogue/picture_points.h"
#include "dialogue/running_sum.h"
#include "evaluator/compiled_function.h"

// The evaluation loop of a run as a pipeline over a ring of blocks of
// abscissae. The walk splits exactly (abscissae.h), so the number of
// abscissae and the first abscissa of every block are known without
// walking: the pool's threads claim the blocks in their order, and each
// writes the abscissae of its block and evaluates them. The calling thread
// adds the values of each evaluated block to the running sum, in order,
// which is all it has to do on many cores. When the block to add is not
// there yet it evaluates the next unclaimed block itself, adding the values
// of blocks that come in meanwhile between its batches, so that on one core
// it does everything itself and on few cores its sums hide behind its
// evaluations; and it takes over a block that a stalled helper holds up.
// Where the walk does not split (a step that is not a finite number above
// 0), the calling thread walks, evaluates and adds every point alone.

// Small enough that a block's arrays stay in the cache and the pipeline
// fills at once; large enough that the hand-over of a block costs little
// next to its sum. (The first few blocks are smaller.)
constexpr int kBlockPoints = 4096;

struct PointBlock {
  float start = 0;  // the block's first abscissa
  float abscissae[kBlockPoints];
  float values[kBlockPoints];
  unsigned char failed[kBlockPoints];  // 1 where the evaluation failed (value 0)
  int count = 0;                       // abscissae in the block
  int failures = 0;                    // how many of them failed
  std::chrono::steady_clock::duration evaluationTime{};  // what writing and evaluating it took
  // For a run with a picture, the block folded into its columns by the
  // thread that evaluated it (else made is false).
  PictureBlockColumns picture;
  // The hand-over between the threads, each word 1 + the index in the run of
  // the block that stood here last once its values were all written
  // (evaluated, by the thread that claimed it) and once the calling thread
  // had added them (added). Apart, so that the writer of one does not take
  // the line the other's waits on.
  alignas(64) std::atomic<int> evaluated{0};
  // When the thread that claimed the block began to write it (on the steady
  // clock), valid once beganBlock holds 1 + the block's index: how long a
  // helper has held the block, for the calling thread that waits for it.
  // Beside evaluated, which the same thread writes once it is through.
  std::atomic<int> beganBlock{0};
  std::atomic<std::chrono::steady_clock::rep> began{0};
  alignas(64) std::atomic<int> added{0};
};

// Called on the calling thread for each block, in order, once its values
// are known and before they are added: the run tells of failed points here.
using BlockEvaluated = std::function<void(const PointBlock& block)>;

// f at every abscissa of the walk from a by passo for as long as it is not
// above b, added to sum in the order of the abscissae, as if one point after
// the other were evaluated and added. The walk must end (abscissae.h says
// when it does). With picture, each block is also folded for it
// (foldPictureBlock) by the thread that evaluates it, for evaluated to add
// with addPictureBlock.
void sumPointsInOrder(const CompiledFunction& f, float a, float b, float passo, RunningSum& sum,
                      EvaluationPool& pool, const BlockEvaluated& evaluated,
                      const PicturePoints* picture = nullptr);

// A helper that holds the block to add for longer than takeOverAfter times
// what evaluating a block takes (a helper the system leaves without a
// core) has the block evaluated again by the calling thread; 0 does so with
// every block it would wait for. The tests also
// stall helpers: beforeHelperEvaluates, when set, is called by a helper
// with the index of each block it is about to evaluate.
struct TakeOver {
  int takeOverAfter = 2;
  std::function<void(int index)> beforeHelperEvaluates;
};
void sumPointsInOrder(const CompiledFunction& f, float a, float b, float passo, RunningSum& sum,
                      EvaluationPool& pool, const BlockEvaluated& evaluated, const TakeOver& takeOver,
                      const PicturePoints* picture = nullptr);
