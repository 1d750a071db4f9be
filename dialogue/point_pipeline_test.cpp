#include "dialogue/point_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "dialogue/abscissae.h"

namespace {

CompiledFunction compiled(const char* text) {
  char funzione[kTextSize];
  std::memset(funzione, ' ', kTextSize);
  const int lung = static_cast<int>(std::strlen(text));
  std::memcpy(funzione, text, lung);
  CompiledFunction f;
  compileFunction(funzione, lung, f);
  return f;
}

struct Outcome {
  float som = 0, prim = -1, ulti = -1;
  long long points = 0;
  std::vector<long long> failedPoints;  // their places in the walk
};

// One point after the other, as the evaluation loop is written.
Outcome pointByPoint(const CompiledFunction& f, float a, float b, float passo) {
  Outcome o;
  for (float ind = a; !(ind > b); ind = ind + passo, ++o.points) {
    float y;
    if (evaluateCompiled(f, ind, y)) o.failedPoints.push_back(o.points);
    if (ind == a) o.prim = y;
    o.som = o.som + y;
    o.ulti = y;
  }
  return o;
}

Outcome throughPipeline(const CompiledFunction& f, float a, float b, float passo,
                        EvaluationPool& pool, const TakeOver& takeOver = TakeOver{}) {
  Outcome o;
  RunningSum sum{0, -1, -1, 0};
  sumPointsInOrder(f, a, b, passo, sum, pool, [&](const PointBlock& block) {
    int failures = 0;
    for (int k = 0; k < block.count; ++k) {
      if (block.failed[k]) {
        o.failedPoints.push_back(o.points + k);
        ++failures;
      }
    }
    EXPECT_EQ(block.failures, failures);
    o.points += block.count;
  }, takeOver);
  o.som = sum.som;
  o.prim = sum.prim;
  o.ulti = sum.ulti;
  EXPECT_EQ(sum.added, o.points);
  return o;
}

float step(float a, float b, long double parts) {
  return static_cast<float>((static_cast<long double>(b) - a) / parts);
}

}  // namespace

// Whatever the number of helpers (also fewer than the pool was made for),
// the pipeline adds what one point after the other gives and tells of the
// same failed points in the same order.
TEST(PointPipeline, GivesWhatOnePointAfterTheOtherGives) {
  struct Case {
    const char* function;
    float a, b;
    long double parts;
  };
  const Case cases[] = {
      {"x", 1, 0, 4},                    // b below a: no point at all
      {"x", 0, 1, 0.5L},                 // one point
      {"x", 0, 1, 1e-40L},               // a step too large for a float: one point, walked alone
      {"sen(x)+2", 0, 1, 4095},          // one full block
      {"1/(x)", -1, 1, 8192},            // x is 0 at the first point of the second block
      {"rad((x*2)-1)", 0, 1, 100000},    // fails on the first half
      {"(x)(x)", -1, 1, 9000},           // the textual path
      {"sen(x)+2", 0.3f, 9, 300000},     // the walk crosses powers of two within blocks
      {"x", -5, -1e-3f, 200000},         // down in magnitude, with many more blocks than threads
  };
  // The last as under a limit on the user's processes: the system starts 2
  // of its 16 threads, in the middle of its first run, which counts on 16.
  std::atomic<int> starts{0};
  auto twoThreads = [&](std::function<void()> body) {
    if (starts.fetch_add(1) >= 2)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  };
  std::unique_ptr<EvaluationPool> pools[] = {
      std::make_unique<EvaluationPool>(0), std::make_unique<EvaluationPool>(1),
      std::make_unique<EvaluationPool>(3), std::make_unique<EvaluationPool>(16),
      std::make_unique<EvaluationPool>(16, twoThreads)};
  for (const Case& c : cases) {
    const CompiledFunction f = compiled(c.function);
    const float passo = step(c.a, c.b, c.parts);
    const Outcome want = pointByPoint(f, c.a, c.b, passo);
    for (auto& pool : pools) {
      const Outcome got = throughPipeline(f, c.a, c.b, passo, *pool);
      const auto where = ::testing::Message()
                         << c.function << " " << static_cast<double>(c.parts) << " parts, "
                         << pool->maxHelpers() << " helpers";
      EXPECT_EQ(got.points, want.points) << where;
      EXPECT_EQ(got.som, want.som) << where;
      EXPECT_EQ(got.prim, want.prim) << where;
      EXPECT_EQ(got.ulti, want.ulti) << where;
      EXPECT_EQ(got.failedPoints, want.failedPoints) << where;
    }
  }
}

// Helpers that stall (as one the system leaves without a core does): the
// calling thread evaluates the blocks they hold and goes on, walks into
// their slots only once they are through, and the sums stay the same; the
// same when it takes over every block it would wait for.
TEST(PointPipeline, BlocksHeldByStalledHelpersAreTakenOver) {
  const CompiledFunction f = compiled("1/(x)");
  const float passo = step(-1, 1, 1 << 18);
  const Outcome want = pointByPoint(f, -1, 1, passo);
  for (int helpers : {1, 3}) {
    EvaluationPool pool(helpers);
    for (int takeOverAfter : {2, 0}) {
      TakeOver takeOver;
      takeOver.takeOverAfter = takeOverAfter;
      takeOver.beforeHelperEvaluates = [](int index) {
        if (index % 16 == 5) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      };
      const Outcome got = throughPipeline(f, -1, 1, passo, pool, takeOver);
      const auto where = ::testing::Message() << helpers << " helpers, taking over after "
                                              << takeOverAfter;
      EXPECT_EQ(got.points, want.points) << where;
      EXPECT_EQ(got.som, want.som) << where;
      EXPECT_EQ(got.ulti, want.ulti) << where;
      EXPECT_EQ(got.failedPoints, want.failedPoints) << where;
    }
  }
}

// A run left by an exception (the test console's script ending during a
// failed point's key wait) stops its helpers, and the next run on the same
// pool and blocks is whole.
TEST(PointPipeline, ARunLeftByAnExceptionLeavesThePoolWhole) {
  const CompiledFunction f = compiled("1/(x)");
  const float passo = step(-1, 1, 1 << 16);
  EvaluationPool pool(3);
  struct Stop {};
  int blocks = 0;
  RunningSum sum;
  EXPECT_THROW(sumPointsInOrder(f, -1, 1, passo, sum, pool,
                                [&](const PointBlock&) {
                                  if (++blocks == 3) throw Stop{};
                                }),
               Stop);
  EXPECT_EQ(blocks, 3);
  const Outcome want = pointByPoint(f, -1, 1, passo);
  const Outcome got = throughPipeline(f, -1, 1, passo, pool);
  ASSERT_EQ(want.failedPoints.size(), 1u);
  EXPECT_EQ(got.som, want.som);
  EXPECT_EQ(got.failedPoints, want.failedPoints);
}
