#include "dialogue/point_pipeline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "dialogue/abscissae.h"

namespace {

// Set in the walked word of every slot once the walk has ended, so that a
// helper waiting there for a block that will never come returns.
constexpr int kWalkEnded = 1 << 30;

// The state the threads of one run share.
struct Pipeline {
  const CompiledFunction& f;
  float b;
  float passo;
  PointBlock* ring;
  int slots;
  PointBlock* spare;  // where the calling thread evaluates a block it takes over
  bool walkWrites;              // whether the walk writes the abscissae
  const TakeOver& takeOver;
  const PicturePoints* picture;  // the run's picture, or nullptr
  std::atomic<int> claimed{0};  // the next block to be claimed for evaluation
  std::atomic<int> helping{0};  // helpers that have taken up their part
  // Where a thread that has waited long sleeps (waitForChange).
  std::mutex sleepMutex{};
  std::condition_variable sleepers{};
  std::atomic<int> sleeping{0};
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

// Waits until word, set through change, no longer holds old, or until the
// time until has come, and gives its value then. A block is handed over
// every few microseconds, so the wait first spins a little, then looks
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

void evaluateBlock(Pipeline& p, PointBlock& block, int index) {
  const int count = block.count;
  if (!block.abscissaeWritten) {
    float ind = block.start;
    fillAbscissae(ind, p.b, p.passo, block.abscissae, count);
  }
  int k = 0;
  for (; k + kBatch <= count; k += kBatch)
    evaluateCompiledBatch(p.f, block.abscissae + k, block.values + k, block.failed + k);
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

// A helper's part: claims the blocks in their order and evaluates each once
// it is walked, until the walk has ended before the block claimed. Each
// helper waits in the slot of its own block.
void evaluateWalkedBlocks(Pipeline& p) {
  p.helping.fetch_add(1, std::memory_order_relaxed);
  for (;;) {
    const int index = p.claimed.fetch_add(1, std::memory_order_relaxed);
    PointBlock& block = p.ring[index % p.slots];
    int walked = block.walked.load(std::memory_order_acquire);
    while ((walked & ~kWalkEnded) != index + 1) {
      if (walked & kWalkEnded) return;
      walked = waitForChange(p, block.walked, walked);
    }
    if (p.takeOver.beforeHelperEvaluates) p.takeOver.beforeHelperEvaluates(index);
    evaluateBlock(p, block, index);
  }
}

// The calling thread's help: evaluates the next walked block that nobody
// has claimed. It leaves one such block for each helper at work, so that a
// helper done with its block finds the next one walked instead of waiting
// for this thread to be through with its own.
bool evaluateUnclaimedBlock(Pipeline& p, int walkedBlocks) {
  int index = p.claimed.load(std::memory_order_relaxed);
  while (index < walkedBlocks - p.helping.load(std::memory_order_relaxed)) {
    if (p.claimed.compare_exchange_weak(index, index + 1, std::memory_order_relaxed)) {
      evaluateBlock(p, p.ring[index % p.slots], index);
      return true;
    }
  }
  return false;
}

void tellHelpersTheWalkEnded(Pipeline& p) {
  for (int k = 0; k < p.slots; ++k)
    change(p, p.ring[k].walked, p.ring[k].walked.load() | kWalkEnded);
}

// Walks the next block into the slot into from ind on, fused with adding
// the values of the block adding when there is one.
int walkBlock(const Pipeline& p, PointBlock& into, float& ind, RunningSum& sum,
              const PointBlock* adding) {
  float* out = p.walkWrites ? into.abscissae : nullptr;
  into.start = ind;
  into.abscissaeWritten = p.walkWrites;
  if (adding)
    return addValuesWalking(sum, adding->values, adding->count, ind, p.b, p.passo, out,
                            kBlockPoints);
  return out ? fillAbscissae(ind, p.b, p.passo, out, kBlockPoints)
             : skipAbscissae(ind, p.b, p.passo, kBlockPoints);
}

// Whether block index may be walked into its slot: the block there before
// it has been evaluated, which a block taken over may not be yet.
bool slotFree(const Pipeline& p, int index) {
  return index < p.slots ||
         p.ring[index % p.slots].evaluated.load(std::memory_order_acquire) == index - p.slots + 1;
}

// The calling thread's part: the walk, the sum and the help, in this order
// of preference: a block evaluated is added (with the walk of the next one
// fused in); else, with a slot free, one more block is walked; else a block
// nobody has claimed is evaluated; else it waits for the block to add.
//
// A helper that the system leaves without a core (on a busy machine) would
// hold up the whole run while it holds the block to add: after waiting
// takeOverAfter times as long as evaluating a block takes this thread, it
// evaluates the block itself, into the spare block; the helper's slot is
// walked into again only once the helper is through with it. Measured with
// the machine's 15 cores shared with other work (load about 20): sen(x)+2
// on all cores in 27 ms instead of 101.
//
// Progress: the block to add is walked, so it is evaluated, being evaluated
// or unclaimed. An unclaimed one is claimed either here or by a helper at
// work, since helpers claim in order and every block before it is walked;
// a helper leaves only once every block walked is claimed.
void walkAndAdd(Pipeline& p, float a, RunningSum& sum, const BlockEvaluated& evaluated) {
  const int takeOverAfter = p.takeOver.takeOverAfter;
  float ind = a;
  int walkedBlocks = 0;
  bool walkEnded = false;
  // However the loop is left (an exception from evaluated, say), the
  // helpers are told that no block follows.
  struct EndOfWalk {
    Pipeline& p;
    ~EndOfWalk() { tellHelpersTheWalkEnded(p); }
  } endOfWalk{p};
  auto publish = [&](PointBlock& block, int count) {
    if (count > 0) {
      block.count = count;
      ++walkedBlocks;
      change(p, block.walked, walkedBlocks);
    }
    walkEnded = ind > p.b;
    if (walkEnded) tellHelpersTheWalkEnded(p);
  };
  // Adds an evaluated block, with the walk of the next one where its slot
  // is free.
  auto add = [&](const PointBlock& block) {
    evaluated(block);
    if (!walkEnded && slotFree(p, walkedBlocks)) {
      // At most p.slots blocks are walked ahead of the one added; when the
      // slot walked into is this very block's, its abscissae are no longer
      // needed.
      PointBlock& into = p.ring[walkedBlocks % p.slots];
      publish(into, walkBlock(p, into, ind, sum, &block));
    } else {
      addValues(sum, block.values, block.count);
    }
  };
  // How long evaluating a block takes this thread, once it has done one.
  Clock::duration blockTime = std::chrono::milliseconds(1);
  auto help = [&] {
    const Clock::time_point start = Clock::now();
    if (!evaluateUnclaimedBlock(p, walkedBlocks)) return false;
    blockTime = Clock::now() - start;
    return true;
  };

  publish(p.ring[0], walkBlock(p, p.ring[0], ind, sum, nullptr));
  Clock::time_point waitingSince{};
  for (int next = 0; next < walkedBlocks || !walkEnded;) {
    PointBlock& block = p.ring[next % p.slots];
    const int seen = block.evaluated.load(std::memory_order_acquire);
    if (next < walkedBlocks && seen == next + 1) {
      add(block);
      ++next;
      waitingSince = {};
    } else if (!walkEnded && walkedBlocks < next + p.slots && slotFree(p, walkedBlocks)) {
      PointBlock& into = p.ring[walkedBlocks % p.slots];
      publish(into, walkBlock(p, into, ind, sum, nullptr));
    } else if (help()) {
    } else if (next == walkedBlocks) {
      // Only the walk is left to do here, and the slot it needs still holds
      // a block taken over, which its helper has yet to finish.
      std::atomic<int>& slot = p.ring[walkedBlocks % p.slots].evaluated;
      waitForChange(p, slot, slot.load(std::memory_order_acquire));
    } else if (waitingSince == Clock::time_point{}) {
      waitingSince = Clock::now();
    } else if (Clock::now() - waitingSince < takeOverAfter * blockTime) {
      waitForChange(p, block.evaluated, seen, waitingSince + takeOverAfter * blockTime);
    } else {
      PointBlock& spare = *p.spare;
      spare.start = block.start;
      spare.count = block.count;
      spare.abscissaeWritten = false;
      const Clock::time_point start = Clock::now();
      evaluateBlock(p, spare, next);
      blockTime = Clock::now() - start;
      add(spare);
      ++next;
      waitingSince = {};
    }
  }
}

}  // namespace

void sumPointsInOrder(const CompiledFunction& f, float a, float b, float passo, long long total,
                      RunningSum& sum, EvaluationPool& pool, const BlockEvaluated& evaluated,
                      const PicturePoints* picture) {
  sumPointsInOrder(f, a, b, passo, total, sum, pool, evaluated, TakeOver{}, picture);
}

void sumPointsInOrder(const CompiledFunction& f, float a, float b, float passo, long long total,
                      RunningSum& sum, EvaluationPool& pool, const BlockEvaluated& evaluated,
                      const TakeOver& takeOver, const PicturePoints* picture) {
  const long long blocks = std::max(1LL, (total + kBlockPoints - 1) / kBlockPoints);
  const int helpers = static_cast<int>(std::min<long long>(pool.maxHelpers(), blocks - 1));
  // With helpers, each thread's block and three more walked ahead: the
  // calling thread runs ahead of the helpers by that many blocks of its walk
  // and sum, which covers the time a waiting helper takes to look again.
  // Alone, it needs one block to evaluate and one to walk while it adds.
  const int slots = helpers == 0 ? 2 : 4 * (helpers + 1) + 2;
  // Alone, the calling thread writes the abscissae as it walks, into its
  // own cache; with helpers, each writes those of the blocks it evaluates.
  PointBlock* storage = blocksOfAtLeast(slots + 1);
  Pipeline p{f, b, passo, storage, slots, storage + slots, helpers == 0, takeOver, picture};
  for (int k = 0; k < slots; ++k) {
    p.ring[k].walked.store(0, std::memory_order_relaxed);
    p.ring[k].evaluated.store(0, std::memory_order_relaxed);
  }
  pool.run(
      helpers, [&] { evaluateWalkedBlocks(p); },
      [&] { walkAndAdd(p, a, sum, evaluated); });
}
