#include "dialogue/point_pipeline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "dialogue/abscissae.h"

namespace {

// Set in both hand-over words of every slot once the calling thread has
// left the run (at its end, or by an exception), so that a helper waiting
// there for a block that will never be added returns.
constexpr int kRunLeft = 1 << 30;

// The state the threads of one run share.
struct Pipeline {
  EvaluationPool& pool;
  const CompiledFunction& f;
  float a;
  float passo;
  long long points;  // abscissae in the walk
  int blocks;        // blocks of them (blockFirstPoint)
  int helpers;       // the pool's threads that take part
  PointBlock* ring;
  int slots;
  PointBlock* spare;  // where the calling thread evaluates a block it takes over
  const TakeOver& takeOver;
  const PicturePoints* picture;  // the run's picture, or nullptr
  // The next block to be claimed for evaluation; claims go in order.
  alignas(64) std::atomic<int> claimed{0};
  std::atomic<bool> left{false};
  // Where a thread that has waited long sleeps (waitForChange).
  alignas(64) std::atomic<int> sleeping{0};
  std::mutex sleepMutex{};
  std::condition_variable sleepers{};
};

// The blocks are kept for the whole program: their pages are touched by the
// first run that needs them and by no other. One pipeline runs at a time.
// Nor are they freed at the program's end, which takes them with the rest:
// the ring of a run on many cores (2.4 MB on 15) is mapped on its own, and
// unmapping it as the program ended took 0.2 ms of a 15-ms run, the cores
// of the pool's threads made to forget its pages (time stamps around the
// end of the program; strace shows the one munmap).
PointBlock* blocksOfAtLeast(int slots) {
  static PointBlock* ring = nullptr;
  static int size = 0;
  if (size < slots) {
    delete[] ring;
    ring = new PointBlock[slots];
    size = slots;
  }
  return ring;
}

// Stores value in word and wakes the threads that sleep in waitForChange.
// Hot: once a block on each side; only when some thread sleeps does it cost
// more than the store and one load.
void change(Pipeline& p, std::atomic<int>& word, int value) {
  word.store(value);
  if (p.sleeping.load() > 0) {
    { std::lock_guard<std::mutex> lock(p.sleepMutex); }
    p.sleepers.notify_all();
  }
}

using Clock = std::chrono::steady_clock;

// Waits until word, set through change, no longer holds old, or until the
// time until has come, and gives its value then. A block is handed over
// every few microseconds, so the wait first spins a little, then looks
// again after each yield of the core to whatever else may run on it. It
// does not sleep for short: on this virtual machine a thread that sleeps
// even 10 us leaves its virtual core idle, and the host took 50 to 500 us
// to give it back, measured with per-block time stamps on 15 cores (a
// helper noticed its free slot 430 us late, and the calling thread ran dry);
// a yield costs a system call and gives way to any thread that has work.
// Only a wait of milliseconds (a slow function, a message waiting for a
// key) ends in sleep, which has to be woken by a system call in change.
int waitForChange(Pipeline& p, const std::atomic<int>& word, int old,
                  Clock::time_point until = Clock::time_point::max()) {
  const Clock::time_point start = Clock::now();
  int now;
  do {
    for (int k = 0; k < 64; ++k) {
      if ((now = word.load(std::memory_order_acquire)) != old) return now;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  } while (Clock::now() - start < std::chrono::microseconds(2));
  for (;;) {
    std::this_thread::yield();
    if ((now = word.load(std::memory_order_acquire)) != old) return now;
    const Clock::time_point time = Clock::now();
    if (time >= until) return now;
    if (time - start >= std::chrono::milliseconds(2) && until == Clock::time_point::max()) break;
  }
  // Sequentially consistent, as in change: either the waker sees this
  // thread sleeping or this thread sees the new value.
  std::unique_lock<std::mutex> lock(p.sleepMutex);
  p.sleeping.fetch_add(1);
  while ((now = word.load()) == old) p.sleepers.wait(lock);
  p.sleeping.fetch_sub(1);
  return now;
}

// Where a thread's last block began, so that the start of its next one is
// a short jump from there rather than from a.
struct WalkCursor {
  long long steps;
  float x;
};

// The first kBlockPoints abscissae go in kSmallBlocks smaller blocks, the
// rest in blocks of kBlockPoints: no sum can begin before the first block
// is evaluated, and where the first abscissae are slow to evaluate they are
// spread over the threads (the first block of x on [0, 1] in ten million
// parts took 1.1 ms of the calling thread, the others 40 us: tiny values
// take the evaluator's slow path).
constexpr int kSmallBlocks = 16;
constexpr int kSmallBlockPoints = kBlockPoints / kSmallBlocks;

long long blockFirstPoint(int index) {
  return index < kSmallBlocks ? static_cast<long long>(index) * kSmallBlockPoints
                              : static_cast<long long>(index - kSmallBlocks + 1) * kBlockPoints;
}

int blocksOfPoints(long long points) {
  if (points <= kBlockPoints) return static_cast<int>((points + kSmallBlockPoints - 1) / kSmallBlockPoints);
  return kSmallBlocks + static_cast<int>((points - 1) / kBlockPoints);
}

float blockStart(const Pipeline& p, WalkCursor& cursor, int index) {
  const long long steps = blockFirstPoint(index);
  if (steps < cursor.steps) cursor = {0, p.a};
  cursor.x = abscissaAfter(cursor.x, p.passo, steps - cursor.steps);
  cursor.steps = steps;
  return cursor.x;
}

// Writes the abscissae of block index into block and evaluates them;
// between() is called after each batch.
template <class Between>
void evaluateBlock(Pipeline& p, PointBlock& block, int index, WalkCursor& cursor, Between&& between) {
  const Clock::time_point begun = Clock::now();
  block.began.store(begun.time_since_epoch().count(), std::memory_order_relaxed);
  block.beganBlock.store(index + 1, std::memory_order_release);
  const int count = static_cast<int>(
      std::min(blockFirstPoint(index + 1), p.points) - blockFirstPoint(index));
  block.count = count;
  block.start = blockStart(p, cursor, index);
  fillAbscissaeFrom(block.start, p.passo, block.abscissae, count);
  int k = 0;
  for (; k + kBatch <= count; k += kBatch) {
    evaluateCompiledBatch(p.f, block.abscissae + k, block.values + k, block.failed + k);
    between();
  }
  for (; k < count; ++k)
    block.failed[k] = evaluateCompiled(p.f, block.abscissae[k], block.values[k]);
  // Counted here, off the serial path, so that the run looks for failed
  // points only in a block that has some.
  int failures = 0;
  for (k = 0; k < count; ++k) failures += block.failed[k];
  block.failures = failures;
  // The picture's share of the block, here rather than on the calling
  // thread, whose time is the run's (picture_points.cpp has the figures).
  // Hot: a block of 4096 points folds in about 2.3 us (BM_FoldBlocks, its
  // points read from memory), without a search for failed points where the
  // count found none: 2.9 us with it.
  block.picture.made = false;
  if (p.picture)
    foldPictureBlock(*p.picture, block.abscissae, block.values, failures ? block.failed : nullptr, count,
                     block.picture);
  block.evaluationTime = Clock::now() - begun;
  change(p, block.evaluated, index + 1);
}

// Whether block index may be written into its slot now: the block that
// stood there before it has been added (or blocks after it, when the
// calling thread took them over), and the thread that claimed that one is
// through with writing it (it may still be, when its block was taken over).
bool slotFree(const PointBlock& slot, int index, int slots) {
  if (index < slots) return true;
  const int before = index - slots + 1;
  return (slot.added.load(std::memory_order_acquire) & ~kRunLeft) >= before &&
         slot.evaluated.load(std::memory_order_acquire) == before;
}

// Waits for the slot of block index to be free; false once the calling
// thread has left the run.
bool waitForSlot(Pipeline& p, PointBlock& slot, int index) {
  if (index < p.slots) return true;
  const int before = index - p.slots + 1;
  for (;;) {
    const int added = slot.added.load(std::memory_order_acquire);
    const int evaluated = slot.evaluated.load(std::memory_order_acquire);
    if ((added | evaluated) & kRunLeft) return false;
    if (added < before) {
      waitForChange(p, slot.added, added);
    } else if (evaluated != before) {
      waitForChange(p, slot.evaluated, evaluated);
    } else {
      return true;
    }
  }
}

// A helper's part: claims the blocks in their order and evaluates each into
// its slot once the slot is free, until every block is claimed. Every block
// claimed is written into its slot in turn, so that the slot frees for the
// next one there; a block the calling thread has taken over and added
// meanwhile is only marked written.
void evaluateClaimedBlocks(Pipeline& p) {
  WalkCursor cursor{0, p.a};
  for (;;) {
    if (p.left.load(std::memory_order_relaxed)) return;
    const int index = p.claimed.fetch_add(1, std::memory_order_relaxed);
    if (index >= p.blocks) return;
    // The pool's task for this run, if any, one helper after the other.
    p.pool.progress(static_cast<double>(index) / p.blocks);
    PointBlock& block = p.ring[index % p.slots];
    if (!waitForSlot(p, block, index)) return;
    p.pool.spreadOut();
    if (p.takeOver.beforeHelperEvaluates) p.takeOver.beforeHelperEvaluates(index);
    if (block.added.load(std::memory_order_acquire) > index) {
      change(p, block.evaluated, index + 1);
      continue;
    }
    evaluateBlock(p, block, index, cursor, [] {});
  }
}

// How long the pieces of the work take, as the calling thread sees them:
// a moving mean, over about the last eight blocks, of how long evaluating a
// block takes (mostly the helpers') and of how long this thread takes to
// add one.
struct WorkTimes {
  double evaluation = 0;  // seconds a thread takes for a block of kBlockPoints
  double adding = 0;      // seconds this thread takes to add one
  // Like evaluation, with each time counted as at most twice the mean: the
  // blocks of helpers that the system left without a core for a while move
  // it little.
  double typicalEvaluation = 0;
  static void note(double& mean, Clock::duration time, int count) {
    const double seconds = std::chrono::duration<double>(time).count() * kBlockPoints / count;
    mean = mean == 0 ? seconds : mean + (seconds - mean) / 8;
  }
  void noteEvaluation(Clock::duration time, int count) {
    note(evaluation, time, count);
    const double seconds = std::chrono::duration<double>(time).count() * kBlockPoints / count;
    typicalEvaluation = typicalEvaluation == 0
                            ? seconds
                            : typicalEvaluation + (std::min(seconds, 2 * typicalEvaluation) - typicalEvaluation) / 8;
  }
  // Whether the helpers evaluate blocks at least as fast as this thread
  // adds them: then it only adds, and each block it evaluated would hold
  // up the sum.
  bool helpersKeepUp(int helpers) const {
    return evaluation > 0 && adding > 0 && helpers * adding >= evaluation;
  }
};

// The calling thread's part. It adds the evaluated blocks in order. Where
// the helpers keep up it does nothing else (but for blocks nobody has
// claimed yet: at first the helpers are still starting). Where they do not,
// it also evaluates the next unclaimed block whose slot is free unless the
// block to add and the one after it are both evaluated, adding the values
// of the block to add between its batches: on one core it evaluates each
// block while adding the one before, and on two the sums hide behind its
// evaluations. When it has nothing to do it waits for the block to add.
//
// A helper that the system leaves without a core (on a busy machine) would
// hold up the whole run while it holds the block to add: once the helper
// has held it takeOverAfter times as long as evaluating a block typically
// takes (counted from when it began the block, or, before it has, from when
// this thread began to wait), this thread evaluates the block itself, into
// the spare block; the helper's slot is written into again only once the
// helper is through with it. Measured with the machine's 15 cores shared
// with other work (load about 20): sen(x)+2 on all cores in 27 ms instead
// of 101. On an idle machine of this kind a helper was still held up for a
// millisecond or more now and then, usually while the calling thread was a
// few hundred microseconds of sums behind it: the calling thread then finds
// the block begun long ago and takes it over at once.
//
// Progress: every block claimed is written by the thread that claimed it
// into its slot, in the order of the blocks there, so every slot frees in
// time; the block to add is claimed, and evaluated or being evaluated, or it
// is unclaimed and this thread claims it once its slot is free.
void addInOrder(Pipeline& p, RunningSum& sum, const BlockEvaluated& evaluated) {
  // However the loop is left (an exception from evaluated, say), the
  // helpers are told that no block will be added any more.
  struct LeaveRun {
    Pipeline& p;
    ~LeaveRun() {
      p.left.store(true);
      for (int k = 0; k < p.slots; ++k) {
        change(p, p.ring[k].added, p.ring[k].added.load() | kRunLeft);
        change(p, p.ring[k].evaluated, p.ring[k].evaluated.load() | kRunLeft);
      }
    }
  } leaveRun{p};
  WalkCursor cursor{0, p.a};
  WorkTimes times;
  int next = 0;                  // the block to add
  PointBlock* adding = p.ring;   // its slot
  int partial = 0;               // its values added so far (between batches)
  // How many of them to add after each batch of a block this thread
  // evaluates: the chain of additions then runs beside the evaluation's
  // work instead of after it. A batch's worth for each thread: in help the
  // calling thread evaluates one block in helpers + 1, and adds them all.
  int addingBetween = 0;
  auto isEvaluated = [&](int index) {
    return index < p.blocks &&
           p.ring[index % p.slots].evaluated.load(std::memory_order_acquire) == index + 1;
  };
  auto begin = [&](const PointBlock& block) {
    // With a picture, evaluated merges the block's columns, which another
    // core wrote: the next block's are fetched now, while this one's
    // values are added, instead of on the serial path as they are merged.
    // Without it a run with a picture on 15 cores took 0.3 ms longer than
    // one without (10.5 against 10.2 ms from the run's first point to its
    // last, time stamps, medians of 61 interleaved runs); with it 0.06.
    if (p.picture) {
      const char* following = reinterpret_cast<const char*>(&p.ring[(next + 1) % p.slots].picture);
      for (int line = 0; line < 4; ++line) __builtin_prefetch(following + 64 * line);
    }
    times.noteEvaluation(block.evaluationTime, block.count);
    evaluated(block);
  };
  auto finish = [&](PointBlock& slot) {
    change(p, slot.added, next + 1);
    ++next;
    // This thread's core, for the helpers that look for one of their own.
    if (next % 64 == 0) p.pool.spreadOut();
    adding = &p.ring[next % p.slots];
    partial = 0;
  };
  // Between the batches of a block this thread evaluates: the next values
  // of the block to add, once it is evaluated; all of them at once when the
  // block after it is evaluated too. Hot: once a batch; one load while the
  // block to add is not there, and nothing but the additions while it is.
  auto addSome = [&] {
    if (partial == 0) {
      if (next >= p.blocks || adding->evaluated.load(std::memory_order_acquire) != next + 1) return;
      begin(*adding);
      addingBetween = isEvaluated(next + 1) ? adding->count : kBatch * (p.helpers + 1);
    }
    const int n = std::min(addingBetween, adding->count - partial);
    addValues(sum, adding->values + partial, n);
    partial += n;
    if (partial == adding->count) finish(*adding);
  };
  // How long evaluating a block takes this thread, once it has done one:
  // what a helper is allowed before any block of theirs has been added.
  Clock::duration blockTime = std::chrono::milliseconds(1);
  Clock::time_point waitingSince{};
  // When this thread is to take over the block to add, claimed and not yet
  // evaluated, from the helper that holds it.
  auto takeOverTime = [&](const PointBlock& slot) {
    if (waitingSince == Clock::time_point{}) waitingSince = Clock::now();
    const Clock::duration typical =
        times.typicalEvaluation > 0
            ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(times.typicalEvaluation))
            : blockTime;
    if (slot.beganBlock.load(std::memory_order_acquire) == next + 1) {
      const Clock::time_point began{Clock::duration(slot.began.load(std::memory_order_relaxed))};
      return std::min(waitingSince, began) + p.takeOver.takeOverAfter * typical;
    }
    // Not begun: after the ring's first round its slot was free a whole
    // round of sums ago, so the helper that claimed it has been held up
    // (or waits for a helper held up in the slot): unless it begins in a
    // moment, this thread takes the block over.
    if (next >= p.slots) return waitingSince + p.takeOver.takeOverAfter * typical / 16;
    return waitingSince + p.takeOver.takeOverAfter * typical;
  };
  while (next < p.blocks) {
    PointBlock& block = *adding;
    int unclaimed = p.claimed.load(std::memory_order_relaxed);
    const bool help = times.helpersKeepUp(p.helpers) ? unclaimed <= next + 1
                                                     : !(isEvaluated(next) && isEvaluated(next + 1));
    if (help && unclaimed < p.blocks && slotFree(p.ring[unclaimed % p.slots], unclaimed, p.slots)) {
      if (p.claimed.compare_exchange_strong(unclaimed, unclaimed + 1, std::memory_order_relaxed)) {
        evaluateBlock(p, p.ring[unclaimed % p.slots], unclaimed, cursor, addSome);
        blockTime = p.ring[unclaimed % p.slots].evaluationTime;
        waitingSince = {};
      }
      continue;
    }
    const int seen = block.evaluated.load(std::memory_order_acquire);
    if (seen == next + 1) {
      const Clock::time_point start = Clock::now();
      if (partial == 0) begin(block);
      // Hot: the serial path of a run on many cores, one chain of
      // dependent float additions (addValues keeps the running value in a
      // register).
      const int count = block.count - partial;
      addValues(sum, block.values + partial, count);
      finish(block);
      WorkTimes::note(times.adding, Clock::now() - start, count);
      waitingSince = {};
    } else if (unclaimed <= next) {
      // The block to add is unclaimed and its slot is still being written
      // by a helper whose block was taken over (looked at again now and
      // then: the helper may have been through since the slot was).
      waitForChange(p, block.evaluated, seen, Clock::now() + std::chrono::microseconds(100));
    } else if (const Clock::time_point until = takeOverTime(block); Clock::now() < until) {
      waitForChange(p, block.evaluated, seen, until);
    } else {
      PointBlock& spare = *p.spare;
      evaluateBlock(p, spare, next, cursor, [] {});
      blockTime = spare.evaluationTime;
      begin(spare);
      addValues(sum, spare.values, spare.count);
      finish(block);
      waitingSince = {};
    }
  }
}

// Where the walk does not split: one point after the other, in blocks.
void walkEvaluateAndAddAlone(const CompiledFunction& f, float a, float b, float passo,
                             RunningSum& sum, const BlockEvaluated& evaluated,
                             const PicturePoints* picture) {
  PointBlock& block = *blocksOfAtLeast(1);
  float ind = a;
  while (int count = fillAbscissae(ind, b, passo, block.abscissae, kBlockPoints)) {
    block.start = block.abscissae[0];
    block.count = count;
    block.failures = 0;
    for (int k = 0; k < count; ++k) {
      block.failed[k] = evaluateCompiled(f, block.abscissae[k], block.values[k]);
      block.failures += block.failed[k];
    }
    block.picture.made = false;
    if (picture)
      foldPictureBlock(*picture, block.abscissae, block.values, block.failures ? block.failed : nullptr, count,
                       block.picture);
    evaluated(block);
    addValues(sum, block.values, count);
  }
}

}  // namespace

void sumPointsInOrder(const CompiledFunction& f, float a, float b, float passo, RunningSum& sum,
                      EvaluationPool& pool, const BlockEvaluated& evaluated,
                      const PicturePoints* picture) {
  sumPointsInOrder(f, a, b, passo, sum, pool, evaluated, TakeOver{}, picture);
}

void sumPointsInOrder(const CompiledFunction& f, float a, float b, float passo, RunningSum& sum,
                      EvaluationPool& pool, const BlockEvaluated& evaluated, const TakeOver& takeOver,
                      const PicturePoints* picture) {
  if (!walkSplitsExactly(passo)) {
    walkEvaluateAndAddAlone(f, a, b, passo, sum, evaluated, picture);
    return;
  }
  const long long points = std::max(countAbscissae(a, b, passo), 0LL);
  const int blocks = blocksOfPoints(points);
  // A helper for each full block after the first: waking one costs more
  // than evaluating a few hundred points.
  const int helpers =
      static_cast<int>(std::clamp<long long>((points - 1) / kBlockPoints, 0, pool.maxHelpers()));
  // With helpers, each thread's block and three more: the helpers run ahead
  // of the calling thread's sum by that many blocks, which covers the time
  // a waiting helper takes to look again. Alone, the calling thread needs
  // one block to evaluate and one to add.
  const int slots = helpers == 0 ? 2 : 4 * (helpers + 1) + 2;
  PointBlock* storage = blocksOfAtLeast(slots + 1);
  Pipeline p{pool, f, a, passo, points, blocks, helpers, storage, slots, storage + slots, takeOver, picture};
  for (int k = 0; k < slots; ++k) {
    p.ring[k].evaluated.store(0, std::memory_order_relaxed);
    p.ring[k].beganBlock.store(0, std::memory_order_relaxed);
    p.ring[k].added.store(0, std::memory_order_relaxed);
  }
  pool.run(
      helpers, [&] { evaluateClaimedBlocks(p); }, [&] { addInOrder(p, sum, evaluated); });
}
