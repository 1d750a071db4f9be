#include "dialogue/point_pipeline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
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
  const CompiledFunction& f;
  float a;
  float passo;
  long long points;  // abscissae in the walk
  int blocks;        // blocks of at most kBlockPoints of them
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
PointBlock* blocksOfAtLeast(int slots) {
  static std::unique_ptr<PointBlock[]> ring;
  static int size = 0;
  if (size < slots) {
    ring.reset(new PointBlock[slots]);
    size = slots;
  }
  return ring.get();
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

// A helper's wait until word, set through change, no longer holds old, or
// until the time until has come; gives its value then. A block is handed
// over every few microseconds, so the wait first spins a little, then looks
// again every few tens of microseconds with the core left to others: a
// thread that goes to sleep has to be woken by a system call, which would
// cost the thread that wakes it, the calling thread, whose time is the
// run's. Only a wait of milliseconds (a slow function, a message waiting for
// a key) ends in sleep. Spinning for long is worse, measured on a virtual
// machine: 15 threads spinning with pause made a run of 15 cores two to
// three times slower.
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
    std::this_thread::sleep_for(std::chrono::microseconds(10));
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

float blockStart(const Pipeline& p, WalkCursor& cursor, int index) {
  const long long steps = static_cast<long long>(index) * kBlockPoints;
  if (steps < cursor.steps) cursor = {0, p.a};
  cursor.x = abscissaAfter(cursor.x, p.passo, steps - cursor.steps);
  cursor.steps = steps;
  return cursor.x;
}

// Writes the abscissae of block index into block and evaluates them;
// between() is called after each batch.
template <class Between>
void evaluateBlock(Pipeline& p, PointBlock& block, int index, WalkCursor& cursor, Between&& between) {
  const int count = static_cast<int>(
      std::min<long long>(kBlockPoints, p.points - static_cast<long long>(index) * kBlockPoints));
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
  // Hot: a block of 4096 points folds in about 2.6 us.
  block.picture.made = false;
  if (p.picture) foldPictureBlock(*p.picture, block.abscissae, block.values, block.failed, count, block.picture);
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
    PointBlock& block = p.ring[index % p.slots];
    if (!waitForSlot(p, block, index)) return;
    if (p.takeOver.beforeHelperEvaluates) p.takeOver.beforeHelperEvaluates(index);
    if (block.added.load(std::memory_order_acquire) > index) {
      change(p, block.evaluated, index + 1);
      continue;
    }
    evaluateBlock(p, block, index, cursor, [] {});
  }
}

// Values of the block to add that the calling thread adds after each batch
// of a block it evaluates: the chain of additions runs beside the
// evaluation's work instead of after it.
constexpr int kAddsBetweenBatches = 64;

// The calling thread's part, in this order of preference: where no block
// after the one to add is evaluated yet and a block nobody has claimed has
// its slot free, it evaluates that one, adding the values of the block to
// add between its batches (on one core it evaluates each block while adding
// the one before); else it adds the block to add once evaluated; else it
// waits for it.
//
// A helper that the system leaves without a core (on a busy machine) would
// hold up the whole run while it holds the block to add: after waiting
// takeOverAfter times as long as evaluating a block takes this thread, it
// evaluates the block itself, into the spare block; the helper's slot is
// written into again only once the helper is through with it. Measured with
// the machine's 15 cores shared with other work (load about 20): sen(x)+2
// on all cores in 27 ms instead of 101.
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
  int next = 0;     // the block to add
  int partial = 0;  // its values added so far (between batches)
  auto finish = [&](PointBlock& slot) {
    change(p, slot.added, next + 1);
    ++next;
    partial = 0;
  };
  auto addSome = [&] {
    if (next >= p.blocks) return;
    PointBlock& block = p.ring[next % p.slots];
    if (partial == 0) {
      if (block.evaluated.load(std::memory_order_acquire) != next + 1) return;
      evaluated(block);
    }
    const int n = std::min(kAddsBetweenBatches, block.count - partial);
    addValues(sum, block.values + partial, n);
    partial += n;
    if (partial == block.count) finish(block);
  };
  // How long evaluating a block takes this thread, once it has done one.
  Clock::duration blockTime = std::chrono::milliseconds(1);
  Clock::time_point waitingSince{};
  while (next < p.blocks) {
    PointBlock& block = p.ring[next % p.slots];
    // Helping is worth it only while the helpers do not keep ahead: with
    // the block after the one to add already evaluated, this thread is the
    // one the run waits for, and its time goes to the sum alone.
    const bool nothingAfterNext = next + 1 >= p.blocks ||
        p.ring[(next + 1) % p.slots].evaluated.load(std::memory_order_relaxed) != next + 2;
    int unclaimed = p.claimed.load(std::memory_order_relaxed);
    if (nothingAfterNext && unclaimed < p.blocks &&
        slotFree(p.ring[unclaimed % p.slots], unclaimed, p.slots)) {
      if (p.claimed.compare_exchange_strong(unclaimed, unclaimed + 1, std::memory_order_relaxed)) {
        const Clock::time_point start = Clock::now();
        evaluateBlock(p, p.ring[unclaimed % p.slots], unclaimed, cursor, addSome);
        blockTime = Clock::now() - start;
        waitingSince = {};
      }
      continue;
    }
    const int seen = block.evaluated.load(std::memory_order_acquire);
    if (seen == next + 1) {
      if (partial == 0) evaluated(block);
      // Hot: the serial path of a run on many cores, one chain of
      // dependent float additions (addValues keeps the running value in a
      // register).
      addValues(sum, block.values + partial, block.count - partial);
      finish(block);
      waitingSince = {};
    } else if (unclaimed <= next) {
      // The block to add is unclaimed and its slot is still being written
      // by a helper whose block was taken over (looked at again now and
      // then: the helper may have been through since the slot was).
      waitForChange(p, block.evaluated, seen, Clock::now() + std::chrono::microseconds(100));
    } else if (waitingSince == Clock::time_point{}) {
      waitingSince = Clock::now();
    } else if (Clock::now() - waitingSince < p.takeOver.takeOverAfter * blockTime) {
      waitForChange(p, block.evaluated, seen, waitingSince + p.takeOver.takeOverAfter * blockTime);
    } else {
      PointBlock& spare = *p.spare;
      const Clock::time_point start = Clock::now();
      evaluateBlock(p, spare, next, cursor, [] {});
      blockTime = Clock::now() - start;
      evaluated(spare);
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
    if (picture) foldPictureBlock(*picture, block.abscissae, block.values, block.failed, count, block.picture);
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
  const int blocks = static_cast<int>((points + kBlockPoints - 1) / kBlockPoints);
  const int helpers = std::clamp(blocks - 1, 0, pool.maxHelpers());
  // With helpers, each thread's block and three more: the helpers run ahead
  // of the calling thread's sum by that many blocks, which covers the time
  // a waiting helper takes to look again. Alone, the calling thread needs
  // one block to evaluate and one to add.
  const int slots = helpers == 0 ? 2 : 4 * (helpers + 1) + 2;
  PointBlock* storage = blocksOfAtLeast(slots + 1);
  Pipeline p{f, a, passo, points, blocks, storage, slots, storage + slots, takeOver, picture};
  for (int k = 0; k < slots; ++k) {
    p.ring[k].evaluated.store(0, std::memory_order_relaxed);
    p.ring[k].added.store(0, std::memory_order_relaxed);
  }
  pool.run(
      helpers, [&] { evaluateClaimedBlocks(p); }, [&] { addInOrder(p, sum, evaluated); });
}
