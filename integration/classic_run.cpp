#include "integration/classic_run.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "evaluator/compiled_evaluation.h"

namespace {

// The walked abscissae go to the pool in chunks, through a ring of them.
// A chunk is large enough that handing it over (a lock, and a wake-up where
// a helper waits) costs little next to walking it.
constexpr int kChunk = 32768;

struct Chunk {
  float abscissae[kChunk];
  float values[kChunk];
  unsigned char failed[kChunk];
  int count = 0;
};

// The walk, on the calling thread.
struct Walk {
  float x, b, step;
  bool ended = false;
  bool stalled = false;
  long long points = 0;
};

// The running float sum of the values in their order.
struct OrderedSum {
  float total = 0;
  float first = 0;  // the value at a, the first abscissa
  float last = 0;
  bool started = false;
  long long failed = 0;

  void begin(const Chunk& chunk) {
    if (!started) first = chunk.values[0];
    started = true;
  }
  void end(const Chunk& chunk) {
    last = chunk.values[chunk.count - 1];
    for (int k = 0; k < chunk.count; ++k) failed += chunk.failed[k];
  }
};

// The loops below keep the abscissa and the sum in local variables: written
// through a float pointer, a member could be the very float stored, and the
// compiler would have to store and load it again at every step.

// Walks up to room abscissae into out; gives how many.
int walkInto(Walk& walk, float* out, int room) {
  float x = walk.x;
  const float b = walk.b, step = walk.step;
  int k = 0;
  while (k < room) {
    if (x > b) {
      walk.ended = true;
      break;
    }
    out[k++] = x;
    const float next = x + step;
    if (next == x) {
      walk.stalled = walk.ended = true;
      break;
    }
    x = next;
  }
  walk.x = x;
  walk.points += k;
  return k;
}

float addInOrder(float total, const float* values, int count) {
  for (int k = 0; k < count; ++k) total = total + values[k];
  return total;
}

void walkChunk(Walk& walk, Chunk& into) { into.count = walkInto(walk, into.abscissae, kChunk); }

void addChunk(OrderedSum& sum, const Chunk& chunk) {
  sum.begin(chunk);
  sum.total = addInOrder(sum.total, chunk.values, chunk.count);
  sum.end(chunk);
}

// The walk of one chunk and the sum of another in one loop: the two chains
// of additions do not depend on each other, so the processor runs them side
// by side. Both go on alone where the other stops.
void walkAndAdd(Walk& walk, Chunk& into, OrderedSum& sum, const Chunk& chunk) {
  sum.begin(chunk);
  float x = walk.x, total = sum.total;
  const float b = walk.b, step = walk.step;
  int j = 0;  // abscissae walked and values added so far
  for (; j < chunk.count; ++j) {
    if (x > b) {
      walk.ended = true;
      break;
    }
    into.abscissae[j] = x;
    total = total + chunk.values[j];
    const float next = x + step;
    if (next == x) {
      walk.stalled = walk.ended = true;
      ++j;
      break;
    }
    x = next;
  }
  walk.x = x;
  walk.points += j;
  sum.total = addInOrder(total, chunk.values + j, chunk.count - j);
  int walked = j;
  if (!walk.ended) walked += walkInto(walk, into.abscissae + j, kChunk - j);
  into.count = walked;
  sum.end(chunk);
}

void evaluateChunk(const CompiledFunction& f, Chunk& chunk) {
  int k = 0;
  for (; k + kBatch <= chunk.count; k += kBatch)
    evaluateCompiledBatch(f, chunk.abscissae + k, chunk.values + k, chunk.failed + k);
  for (; k < chunk.count; ++k) chunk.failed[k] = evaluateCompiled(f, chunk.abscissae[k], chunk.values[k]);
}

// The hand-over between the calling thread, which walks and sums, and the
// helpers, which evaluate: every count below is guarded by mutex.
struct Pipeline {
  Pipeline(const CompiledFunction& function, int size)
      : f(function), ringSize(size), ring(new Chunk[size]), done(size, false) {}

  const CompiledFunction& f;
  const int ringSize;
  const std::unique_ptr<Chunk[]> ring;
  std::mutex mutex;
  std::condition_variable walkedMore;  // for helpers waiting for a chunk
  std::condition_variable evaluatedOne;  // for the calling thread waiting to add
  long long walked = 0;      // chunks walked
  bool walkOver = false;     // no chunk will be walked after those
  long long claimed = 0;     // chunks claimed for evaluation
  long long evaluated = 0;   // of the first chunks, how many are evaluated in a row
  std::vector<bool> done;    // by slot: the chunk there is evaluated
  int helpersWaiting = 0;
  bool leadWaiting = false;

  Chunk& slot(long long chunk) { return ring[chunk % ringSize]; }

  void finished(long long chunk) {
    done[chunk % ringSize] = true;
    if (leadWaiting) evaluatedOne.notify_one();
  }

  // A helper: evaluates walked chunks as long as there are any.
  void help() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      while (claimed == walked && !walkOver) {
        ++helpersWaiting;
        walkedMore.wait(lock);
        --helpersWaiting;
      }
      if (claimed == walked) return;
      const long long chunk = claimed++;
      lock.unlock();
      evaluateChunk(f, slot(chunk));
      lock.lock();
      finished(chunk);
    }
  }

  // A helper that sleeps is woken only when the chunks waiting for one pile
  // up: where the awake helpers keep up with the walk, waking another would
  // only cost the walk a system call.
  void publish(long long chunks, bool over) {
    std::lock_guard<std::mutex> lock(mutex);
    walked = chunks;
    walkOver = over;
    if (helpersWaiting == 0) return;
    if (over) {
      walkedMore.notify_all();
    } else if (walked - claimed >= 2) {
      walkedMore.notify_one();
    }
  }

  // The calling thread: walks ahead as far as the ring allows, adds the
  // chunks in their order as they are evaluated, and evaluates a walked
  // chunk itself when it has nothing else to do.
  void lead(Walk& walk, OrderedSum& sum) {
    long long walkedChunks = 0, added = 0;
    for (;;) {
      const bool room = !walk.ended && walkedChunks - added < ringSize;
      bool ready, claimable;
      {
        std::lock_guard<std::mutex> lock(mutex);
        ready = added < walkedChunks && done[added % ringSize];
        claimable = claimed < walked;
        // The chunk that stood in the slot to walk into is added: no helper
        // holds the slot.
        if (room) done[walkedChunks % ringSize] = false;
      }
      if (room) {
        Chunk& into = slot(walkedChunks);
        if (ready) {
          walkAndAdd(walk, into, sum, slot(added));
          ++added;
        } else {
          walkChunk(walk, into);
        }
        // A walk that ends on a chunk boundary leaves one empty chunk.
        if (into.count > 0) ++walkedChunks;
        publish(walkedChunks, walk.ended);
      } else if (ready) {
        addChunk(sum, slot(added));
        ++added;
      } else if (added == walkedChunks) {
        return;  // the walk is over and every chunk added
      } else if (claimable) {
        evaluateOwn();
      } else {
        std::unique_lock<std::mutex> lock(mutex);
        leadWaiting = true;
        evaluatedOne.wait(lock, [&] { return done[added % ringSize]; });
        leadWaiting = false;
      }
    }
  }

  void evaluateOwn() {
    long long chunk;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (claimed == walked) return;
      chunk = claimed++;
    }
    evaluateChunk(f, slot(chunk));
    std::lock_guard<std::mutex> lock(mutex);
    finished(chunk);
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
  // Room for a chunk on every helper, one being added and one being walked.
  Pipeline pipeline(f, helpers + 3);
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
  const long double eccesso = (static_cast<long double>(sum.total) - sum.first) * out.step;
  const long double difetto = (static_cast<long double>(sum.total) - sum.last) * out.step;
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
