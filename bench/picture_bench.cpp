// The cost of a run's picture: collecting 10,000,000 points in the run's
// blocks, making the picture's columns of them, and writing the picture in
// each format (a cost that does not depend on the number of points past a
// few hundred).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "picture/picture_frame.h"
#include "picture/point_collector.h"

namespace {

constexpr int kPoints = 10000000;
constexpr int kBlock = 4096;  // the run's

struct Run {
  std::vector<float> x, value;
  std::vector<unsigned char> failed;
};

// The abscissae of 10^7 parts on [0, 1] and sen(x)+2 at each.
const Run& run() {
  static const Run points = [] {
    Run r;
    r.x.resize(kPoints);
    r.value.resize(kPoints);
    r.failed.assign(kPoints, 0);
    for (int k = 0; k < kPoints; ++k) {
      r.x[k] = static_cast<float>(static_cast<double>(k) / (kPoints - 1));
      r.value[k] = static_cast<float>(std::sin(r.x[k]) + 2);
    }
    return r;
  }();
  return points;
}

void collect(PointCollector& c) {
  const Run& r = run();
  startCollecting(c, 0, 1, kPictureColumns);
  for (int k = 0; k < kPoints; k += kBlock) {
    const int n = std::min(kBlock, kPoints - k);
    collectBlock(c, {k, n, r.x.data() + k, r.value.data() + k, r.failed.data() + k, 0});
  }
}

// What the run's threads spend on the picture, all of them together: every
// block summed up by column and merged. The blocks come from memory here;
// in the run each is still in the cache of the thread that evaluated it.
void BM_CollectBlocks(benchmark::State& state) {
  auto c = std::make_unique<PointCollector>();
  run();
  for (auto _ : state) {
    collect(*c);
    benchmark::DoNotOptimize(c->copy[0]->column[0]);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CollectBlocks)->Unit(benchmark::kMillisecond);

// The same for one block over and over, in the cache as in the run.
void BM_CollectWarmBlock(benchmark::State& state) {
  auto c = std::make_unique<PointCollector>();
  const Run& r = run();
  startCollecting(*c, 0, 1, kPictureColumns);
  const int first = kPoints / 2;
  for (auto _ : state) {
    collectBlock(*c, {first, kBlock, r.x.data() + first, r.value.data() + first, r.failed.data() + first, 0});
    benchmark::DoNotOptimize(c->copy[0]->column[0]);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_CollectWarmBlock);

// Neighbouring blocks from many threads at once, as a run on all cores
// hands them over: they fall in the same few columns.
void BM_CollectWarmBlocksOnThreads(benchmark::State& state) {
  static PointCollector* shared;
  const Run& r = run();
  if (state.thread_index() == 0) {
    shared = new PointCollector;
    startCollecting(*shared, 0, 1, kPictureColumns);
  }
  const long long first = kPoints / 2 + state.thread_index() * kBlock;
  for (auto _ : state)
    collectBlock(*shared, {first, kBlock, r.x.data() + first, r.value.data() + first, r.failed.data() + first, 0});
  if (state.thread_index() == 0) delete shared;
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_CollectWarmBlocksOnThreads)->ThreadRange(1, 8)->Threads(15)->UseRealTime();

// A collector made and started, as each run with a picture does before its
// first block.
void BM_StartCollecting(benchmark::State& state) {
  for (auto _ : state) {
    auto c = std::make_unique<PointCollector>();
    startCollecting(*c, 0, 1, kPictureColumns);
    benchmark::DoNotOptimize(c->copy[0]->column[0]);
  }
}
BENCHMARK(BM_StartCollecting)->Unit(benchmark::kMicrosecond);

void BM_FinishCollecting(benchmark::State& state) {
  auto c = std::make_unique<PointCollector>();
  collect(*c);
  auto p = std::make_unique<PicturePoints>();
  for (auto _ : state) {
    finishCollecting(*c, *p);
    benchmark::DoNotOptimize(p->column[0]);
  }
}
BENCHMARK(BM_FinishCollecting)->Unit(benchmark::kMicrosecond);

void BM_WritePicture(benchmark::State& state, const char* extension) {
  auto c = std::make_unique<PointCollector>();
  collect(*c);
  auto p = std::make_unique<PicturePoints>();
  finishCollecting(*c, *p);
  PictureCaption caption;
  caption.funzione = "sen(x)+2";
  caption.lung = 8;
  caption.b = 1;
  caption.parts = "10000000";
  caption.h = 1e-7f;
  const std::string file = std::string("/tmp/picture_bench.") + extension;
  char reason[kPictureReasonSize];
  for (auto _ : state)
    if (writePicture(file.c_str(), *p, caption, reason)) state.SkipWithError(reason);
  std::remove(file.c_str());
}
BENCHMARK_CAPTURE(BM_WritePicture, svg, "svg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WritePicture, png, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WritePicture, pdf, "pdf")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
