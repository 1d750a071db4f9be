// The cost of a run's picture: collecting 10,000,000 points in the run's
// blocks of 2^20, and writing the picture in each format (a cost that does
// not depend on the number of points past a few hundred).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "picture/picture_points.h"

namespace {

constexpr int kPoints = 10000000;
constexpr int kBlock = 1 << 20;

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
    const float step = 1.0f / kPoints;
    float ind = 0;
    for (int k = 0; k < kPoints; ++k, ind = ind + step) {
      r.x[k] = ind;
      r.value[k] = static_cast<float>(std::sin(ind) + 2);
    }
    return r;
  }();
  return points;
}

void collect(PicturePoints& p) {
  const Run& r = run();
  startPicturePoints(p, 0, 1, kPictureColumns);
  for (int k = 0; k < kPoints; k += kBlock) {
    const int n = std::min(kBlock, kPoints - k);
    addPicturePoints(p, r.x.data() + k, r.value.data() + k, r.failed.data() + k, n);
  }
}

void BM_CollectPoints(benchmark::State& state) {
  auto p = std::make_unique<PicturePoints>();
  run();
  for (auto _ : state) {
    collect(*p);
    benchmark::DoNotOptimize(p->column[0]);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CollectPoints)->Unit(benchmark::kMillisecond);

// As in the run, each block is collected right after it was summed, while
// it is still in the cache: the block is walked and its values computed
// just before, outside the timing.
void BM_CollectWarmBlocks(benchmark::State& state) {
  auto p = std::make_unique<PicturePoints>();
  std::vector<float> x(kBlock), value(kBlock);
  std::vector<unsigned char> failed(kBlock, 0);
  const float step = 1.0f / kPoints;
  for (auto _ : state) {
    startPicturePoints(*p, 0, 1, kPictureColumns);
    float ind = 0;
    for (int k = 0; k < kPoints; k += kBlock) {
      state.PauseTiming();
      const int n = std::min(kBlock, kPoints - k);
      for (int j = 0; j < n; ++j, ind = ind + step) {
        x[j] = ind;
        value[j] = static_cast<float>(std::sin(ind) + 2);
      }
      state.ResumeTiming();
      addPicturePoints(*p, x.data(), value.data(), failed.data(), n);
    }
    benchmark::DoNotOptimize(p->column[0]);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CollectWarmBlocks)->Unit(benchmark::kMillisecond);

// The run's share-out: each block of the pipeline's size folded on its own
// (as the evaluating threads do, spread over them), and the part left to
// the calling thread, the merge of each folded block in order.
constexpr int kPipelineBlock = 4096;

void foldBlocks(const PicturePoints& p, std::vector<PictureBlockColumns>& folded) {
  const Run& r = run();
  for (int k = 0, b = 0; k < kPoints; k += kPipelineBlock, ++b) {
    const int n = std::min(kPipelineBlock, kPoints - k);
    // No point of sen(x)+2 fails: the run folds such a block without its
    // flags.
    foldPictureBlock(p, r.x.data() + k, r.value.data() + k, nullptr, n, folded[b]);
  }
}

void BM_FoldBlocks(benchmark::State& state) {
  auto p = std::make_unique<PicturePoints>();
  startPicturePoints(*p, 0, 1, kPictureColumns);
  std::vector<PictureBlockColumns> folded((kPoints + kPipelineBlock - 1) / kPipelineBlock);
  run();
  for (auto _ : state) {
    foldBlocks(*p, folded);
    benchmark::DoNotOptimize(folded[0]);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_FoldBlocks)->Unit(benchmark::kMillisecond);

void BM_MergeFoldedBlocks(benchmark::State& state) {
  auto p = std::make_unique<PicturePoints>();
  startPicturePoints(*p, 0, 1, kPictureColumns);
  std::vector<PictureBlockColumns> folded((kPoints + kPipelineBlock - 1) / kPipelineBlock);
  foldBlocks(*p, folded);
  const Run& r = run();
  for (auto _ : state) {
    startPicturePoints(*p, 0, 1, kPictureColumns);
    for (int k = 0, b = 0; k < kPoints; k += kPipelineBlock, ++b) {
      const int n = std::min(kPipelineBlock, kPoints - k);
      addPictureBlock(*p, folded[b], r.x.data() + k, r.value.data() + k, r.failed.data() + k, n);
    }
    benchmark::DoNotOptimize(p->column[0]);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_MergeFoldedBlocks)->Unit(benchmark::kMillisecond);

// The first picture of a process also pays for loading the font; the
// figures below are for the later ones, each with what startPicture makes
// ahead in the program (for a PNG, the memory its strips are drawn and
// compressed in), on all the cores the process may use.
void BM_WritePicture(benchmark::State& state, const char* extension) {
  auto p = std::make_unique<PicturePoints>();
  collect(*p);
  PictureCaption caption;
  caption.funzione = "sen(x)+2";
  caption.lung = 8;
  caption.b = 1;
  caption.parts = "10000000";
  caption.h = 1e-7f;
  const std::string file = std::string("/tmp/picture_bench.") + extension;
  char reason[kPictureReasonSize];
  PictureStart start;
  startPicture(pictureFormatOf(file.c_str()), start);
  for (auto _ : state)
    if (writePicture(file.c_str(), *p, caption, reason, &start)) state.SkipWithError(reason);
  endPictureStart(start);
  std::remove(file.c_str());
}
BENCHMARK_CAPTURE(BM_WritePicture, svg, "svg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WritePicture, png, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WritePicture, pdf, "pdf")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
