#include "dialogue/second_opinion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <memory>
#include <system_error>

#include "dialogue/abscissae.h"
#include "dialogue/parallel_points.h"

namespace {

// A running sum with Neumaier's compensation: what each addition rounds
// away is kept apart and added at the end, so the order of the values and
// their number hardly matter.
struct CompensatedSum {
  long double sum = 0;
  long double compensation = 0;

  void add(long double v) {
    const long double t = sum + v;
    if (std::fabs(sum) >= std::fabs(v)) {
      compensation += (sum - t) + v;
    } else {
      compensation += (v - t) + sum;
    }
    sum = t;
  }
  long double value() const { return sum + compensation; }
};

// The points are taken in pieces of a fixed size, each summed on its own and
// the pieces' sums added in their order, so the result does not depend on
// how many threads there are.
constexpr int kPiece = 4096;
// Pieces in one pass; a pass keeps the sums of its pieces.
constexpr int kPiecesPerPass = 4096;

struct PieceResult {
  CompensatedSum sum;
  long long failed = 0;
  float first = 0;  // the value at the piece's first abscissa
  float last = 0;   // at its last
};

struct Walk {
  const CompiledFunction* f;
  long double a;
  long double passo;
  long long total;  // abscissae, k = 0 .. total - 1
};

// Hot: every point of the second opinion goes through here, on every core
// (measured with bench/second_opinion_bench, 10,000,000 points of sen(x)+2
// on [0, 1]).
void evaluatePiece(const Walk& walk, long long first, int count, PieceResult& result) {
  float xs[kPiece];
  float values[kPiece];
  unsigned char failed[kPiece];
  for (int k = 0; k < count; ++k)
    xs[k] = static_cast<float>(walk.a + static_cast<long double>(first + k) * walk.passo);
  int k = 0;
  for (; k + kBatch <= count; k += kBatch)
    evaluateCompiledBatch(*walk.f, xs + k, values + k, failed + k);
  for (; k < count; ++k) failed[k] = evaluateCompiled(*walk.f, xs[k], values[k]);
  CompensatedSum sum;
  long long failures = 0;
  for (k = 0; k < count; ++k) {
    sum.add(values[k]);
    failures += failed[k];
  }
  result.sum = sum;
  result.failed = failures;
  result.first = values[0];
  result.last = values[count - 1];
}

// The pieces [firstPiece, firstPiece + pieces) of the walk, on as many
// threads as their points are worth.
void evaluatePieces(const Walk& walk, long long firstPiece, int pieces, PieceResult* results) {
  std::atomic<int> next{0};
  auto work = [&] {
    for (int p; (p = next.fetch_add(1)) < pieces;) {
      const long long first = (firstPiece + p) * kPiece;
      const int count = static_cast<int>(std::min<long long>(kPiece, walk.total - first));
      evaluatePiece(walk, first, count, results[p]);
    }
  };
  const long long points = std::min<long long>(walk.total - firstPiece * kPiece,
                                               static_cast<long long>(pieces) * kPiece);
  // A thread for every piece, up to the program's pool and this one.
  const int helpers = static_cast<int>(std::min<long long>(
      programPool().maxHelpers(), (points + kPiece - 1) / kPiece - 1));
  programPool().run(helpers, work, work);
}

}  // namespace

void formSecondOpinion(const CompiledFunction& f, float a, float b, long double parts, float passo,
                       SecondOpinion& out) {
  out = SecondOpinion{};
  // The run's own walk is one chain of float additions: it is counted on a
  // thread of its own while the pieces are evaluated, or, where the system
  // refuses a thread (a limit on the user's processes), here when it is
  // needed.
  auto countWalk = [=] { return countAbscissae(a, b, passo); };
  std::future<long long> walked;
  try {
    walked = std::async(std::launch::async, countWalk);
  } catch (const std::system_error&) {
    walked = std::async(std::launch::deferred, countWalk);
  }
  const long double whole = std::floor(parts);
  if (!(whole + 1 <= static_cast<long double>(kMostComparisonAbscissae))) {
    out.exactAbscissae = -1;
    out.faithfulAbscissae = walked.get();
    return;
  }
  const Walk walk{&f, a, passo, static_cast<long long>(whole) + 1};
  out.exactAbscissae = walk.total;

  const long long pieces = (walk.total + kPiece - 1) / kPiece;
  std::unique_ptr<PieceResult[]> results(new PieceResult[std::min<long long>(pieces, kPiecesPerPass)]);
  CompensatedSum som;
  for (long long firstPiece = 0; firstPiece < pieces; firstPiece += kPiecesPerPass) {
    const int count = static_cast<int>(std::min<long long>(pieces - firstPiece, kPiecesPerPass));
    evaluatePieces(walk, firstPiece, count, results.get());
    for (int p = 0; p < count; ++p) {
      som.add(results[p].sum.sum);
      som.add(results[p].sum.compensation);
      out.failedPoints += results[p].failed;
    }
    if (firstPiece == 0) out.prim = results[0].first;
    out.ulti = results[count - 1].last;
  }
  out.faithfulAbscissae = walked.get();
  out.som = som.value();
  out.sums = formRectangleSums(out.som, out.prim, out.ulti, passo);
  out.computed = true;
}
