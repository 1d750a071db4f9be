#include "integration/classic_run.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// The walked abscissae go to the pool in chunks, through a ring of them.
constexpr int kChunk = 8192;

struct alignas(64) Chunk {
  float abscissae[kChunk];
  float values[kChunk];
  unsigned char failed[kChunk];
  int count = 0;
  // The index of the chunk whose values stand here, once they all do.
  std::atomic<long long> evaluated{-1};
};

// The walk, on the calling thread.
struct Walk {
  float x, b, step;
  bool ended = false;
  bool stalled = false;
  long long points = 0;

  // Takes the abscissa x if the walk has not passed b, and moves on.
  bool take(float* out) {
    if (x > b) {
      ended = true;
      return false;
    }
    *out = x;
    ++points;
    const float next = x + step;
    if (next == x) stalled = ended = true;
    x = next;
    return true;
  }
};

// The running float sum of the values in their order.
struct OrderedSum {
  float som = 0;
  float first = 0;  // the value at a, the first abscissa
  float last = 0;
  bool started = false;
  long long failed = 0;

  void add(float value) { som = som + value; }
  void begin(const Chunk& chunk) {
    if (!started) first = chunk.values[0];
    started = true;
  }
  void end(const Chunk& chunk) {
    last = chunk.values[chunk.count - 1];
    for (int k = 0; k < chunk.count; ++k) failed += chunk.failed[k];
  }
};

void walkChunk(Walk& walk, Chunk& into) {
  int k = 0;
  while (k < kChunk && !walk.ended && walk.take(&into.abscissae[k])) ++k;
  into.count = k;
}

void addChunk(OrderedSum& sum, const Chunk& chunk) {
  sum.begin(chunk);
  for (int k = 0; k < chunk.count; ++k) sum.add(chunk.values[k]);
  sum.end(chunk);
}

// The walk of one chunk and the sum of another in one loop: the two chains
// of additions do not depend on each other, so the processor runs them side
// by side.
void walkAndAdd(Walk& walk, Chunk& into, OrderedSum& sum, const Chunk& chunk) {
  sum.begin(chunk);
  int k = 0;
  int j = 0;
  for (; j < chunk.count && k < kChunk && !walk.ended; ++j) {
    if (walk.take(&into.abscissae[k])) ++k;
    sum.add(chunk.values[j]);
  }
  for (; j < chunk.count; ++j) sum.add(chunk.values[j]);
  while (k < kChunk && !walk.ended && walk.take(&into.abscissae[k])) ++k;
  into.count = k;
  sum.end(chunk);
}

void evaluateChunk(const CompiledFunction& f, Chunk& chunk) {
  int k = 0;
  for (; k + kBatch <= chunk.count; k += kBatch)
    evaluateCompiledBatch(f, chunk.abscissae + k, chunk.values + k, chunk.failed + k);
  for (; k < chunk.count; ++k) chunk.failed[k] = evaluateCompiled(f, chunk.abscissae[k], chunk.values[k]);
}

// The chunks walked so far, with a flag once the walk is over: one word, so
// that a helper waiting for a chunk also wakes when there will be none.
constexpr long long kWalkOver = 1LL << 62;

struct Pipeline {
  const CompiledFunction& f;
  int ringSize;
  std::unique_ptr<Chunk[]> ring;
  std::atomic<long long> walked{0};
  std::atomic<long long> nextToClaim{0};

  Chunk& slot(long long chunk) { return ring[chunk % ringSize]; }

  void publish(long long chunks, bool over) {
    walked.store(chunks | (over ? kWalkOver : 0), std::memory_order_release);
    walked.notify_all();
  }

  void evaluate(long long chunk) {
    Chunk& c = slot(chunk);
    evaluateChunk(f, c);
    c.evaluated.store(chunk, std::memory_order_release);
    c.evaluated.notify_all();
  }

  // A helper: claims the chunks one after the other and evaluates each once
  // it is walked.
  void help() {
    for (;;) {
      const long long chunk = nextToClaim.fetch_add(1, std::memory_order_relaxed);
      for (;;) {
        const long long state = walked.load(std::memory_order_acquire);
        if (chunk < (state & ~kWalkOver)) break;
        if (state & kWalkOver) return;
        walked.wait(state, std::memory_order_acquire);
      }
      evaluate(chunk);
    }
  }

  // The calling thread evaluates a walked chunk nobody has claimed, if any.
  bool evaluateUnclaimed(long long walkedChunks) {
    long long chunk = nextToClaim.load(std::memory_order_relaxed);
    while (chunk < walkedChunks &&
           !nextToClaim.compare_exchange_weak(chunk, chunk + 1, std::memory_order_relaxed)) {
    }
    if (chunk >= walkedChunks) return false;
    evaluate(chunk);
    return true;
  }

  // The calling thread: walks ahead as far as the ring allows, adds the
  // chunks in their order as they are evaluated, and evaluates what no
  // helper has taken while it has nothing else to do.
  void lead(Walk& walk, OrderedSum& sum) {
    long long walkedChunks = 0, added = 0;
    for (;;) {
      const bool room = !walk.ended && walkedChunks - added < ringSize;
      Chunk& next = slot(added);
      const long long seen = next.evaluated.load(std::memory_order_acquire);
      const bool ready = added < walkedChunks && seen == added;
      if (room) {
        if (ready) {
          walkAndAdd(walk, slot(walkedChunks), sum, next);
          ++added;
        } else {
          walkChunk(walk, slot(walkedChunks));
        }
        // A walk that ends on a chunk boundary leaves one empty chunk.
        if (slot(walkedChunks).count > 0) ++walkedChunks;
        publish(walkedChunks, walk.ended);
      } else if (ready) {
        addChunk(sum, next);
        ++added;
      } else if (added == walkedChunks) {
        return;  // the walk is over and every chunk added
      } else if (!evaluateUnclaimed(walkedChunks)) {
        next.evaluated.wait(seen, std::memory_order_acquire);
      }
    }
  }
};

}  // namespace

ClassicResults classicRun(const CompiledFunction& f, float a, float b, long long n,
                          const float* theoretical, WorkerPool& pool) {
  ClassicResults out;
  out.step = static_cast<float>((static_cast<long double>(b) - a) / n);
  Walk walk{a, b, out.step};
  OrderedSum sum;

  const long long expectedChunks = (n + 1 + kChunk - 1) / kChunk;
  const int helpers = static_cast<int>(std::min<long long>(pool.helpers(), expectedChunks - 1));
  Pipeline pipeline{f, 2 * (helpers + 1) + 2, nullptr};
  pipeline.ring.reset(new Chunk[pipeline.ringSize]);
  pool.run(helpers, [&](int worker) {
    if (worker == 0) {
      pipeline.lead(walk, sum);
    } else {
      pipeline.help();
    }
  });

  out.points = walk.points;
  out.failed = sum.failed;
  out.stalled = walk.stalled;
  if (out.stalled) return out;
  // The products and the mean at extended precision, each rounded to float
  // only when it is shown.
  const long double eccesso = (static_cast<long double>(sum.som) - sum.first) * out.step;
  const long double difetto = (static_cast<long double>(sum.som) - sum.last) * out.step;
  const long double medio = (eccesso + difetto) / 2.0L;
  out.eccesso = static_cast<float>(eccesso);
  out.difetto = static_cast<float>(difetto);
  out.medio = static_cast<float>(medio);
  if (theoretical != nullptr && *theoretical != 0) {
    out.errorDefined = true;
    out.error = static_cast<float>(100.0L - (medio * 100.0L) / *theoretical);
  }
  return out;
}
