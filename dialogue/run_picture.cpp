#include "dialogue/run_picture.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "base/cp437.h"
#include "base/signals_held.h"
#include "picture/heap_ready.h"
#include "picture/png_strips.h"

namespace {

// What a picture needs before its points (picture.h), made for the first
// picture of the process and kept for the others, which have the same
// format: a later run's picture finds the font, its glyphs and the PNG's
// memory ready. Never released: the process's end takes it, which cost
// nothing that could be measured, where releasing the PNG's 7 MB after the
// picture took 0.7 ms of a run on 15 cores (tools/picture_timing.sh with
// timers around each step).
struct KeptStart {
  PictureStart start;
  bool made = false;
};

KeptStart& keptStart() {
  static KeptStart* const kept = new KeptStart;
  return *kept;
}

// Makes the kept start for format, unless it is made for it. Called on one
// thread at a time: each run waits for its start before it ends.
void makeKeptStart(PictureFormat format) {
  KeptStart& kept = keptStart();
  if (kept.made && kept.start.format == format) return;
  endPictureStart(kept.start);
  kept.start = PictureStart();
  startPicture(format, kept.start);
  kept.made = true;
}

}  // namespace

RunPicture::~RunPicture() {
  if (started.valid()) started.wait();
}

void PictureFeed::add(const PictureBlockColumns& columns, const float* abscissae, const float* values,
                      const unsigned char* failed, int count) {
  addPictureBlock(points_, columns, abscissae, values, failed, count);
  next_ += count;
}

void PictureFeed::blockEvaluated(const EvaluatedBlock& block) {
  PictureBlockColumns columns;
  foldPictureBlock(points_, block.abscissae, block.values, block.failures > 0 ? block.failed : nullptr,
                   block.count, columns);
  std::lock_guard<std::mutex> lock(mutex_);
  if (block.first != next_) {
    Waiting& waiting = waiting_[block.first];
    waiting.columns = columns;
    waiting.abscissae.assign(block.abscissae, block.abscissae + block.count);
    waiting.values.assign(block.values, block.values + block.count);
    waiting.failed.assign(block.failed, block.failed + block.count);
    return;
  }
  add(columns, block.abscissae, block.values, block.failed, block.count);
  for (auto ahead = waiting_.find(next_); ahead != waiting_.end(); ahead = waiting_.find(next_)) {
    const Waiting& w = ahead->second;
    add(w.columns, w.abscissae.data(), w.values.data(), w.failed.data(), static_cast<int>(w.values.size()));
    waiting_.erase(ahead);
  }
}

BlockObserver* beginRunPicture(RunPicture& picture, const char* file, float a, float b) {
  if (file == nullptr) return nullptr;
  picture.points = std::make_unique<PicturePoints>();
  startPicturePoints(*picture.points, a, b, kPictureColumns);
  picture.feed = std::make_unique<PictureFeed>(*picture.points);
  // What needs no point (the font, the image) is made beside the
  // evaluation, ready by the time the points are.
  const PictureFormat format = pictureFormatOf(file);
  if (keptStart().made && keptStart().start.format == format) return picture.feed.get();
  // An SVG or PDF is written on this thread, whose heap the start makes
  // ready too (heap_ready.h); a PNG's main work is on other threads.
  constexpr long kWritingHeapBytes = 1 << 20;
  void* writingHeap = format != kPicturePng ? heapBlockToReady(kWritingHeapBytes) : nullptr;
  try {
    SignalsHeldFromNewThreads held;
    picture.started = std::async(std::launch::async, [format, writingHeap] {
      readyHeapBlock(writingHeap, kWritingHeapBytes);
      makeKeptStart(format);
    });
  } catch (const std::system_error&) {
    // No thread to spare: the picture is drawn without its start.
    std::free(writingHeap);
  }
  return picture.feed.get();
}

void endRunPicture(Console& console, RunPicture& picture, const char* file, const RunCaption& run,
                   const char* before) {
  if (!picture.points) return;
  PictureCaption caption;
  caption.funzione = run.entry->funzione;
  caption.lung = run.entry->lung;
  caption.a = run.a;
  caption.b = run.b;
  caption.parts = run.parts;
  caption.h = run.results.step;
  caption.eccesso = run.results.eccesso;
  caption.difetto = run.results.difetto;
  caption.medio = run.results.medio;
  caption.hasTheoretical = run.theoreticalValueKnown;
  caption.intT = run.intT;
  // As the report: no error against a theoretical value of 0.
  caption.errorDefined = run.results.errorDefined;
  caption.error = run.results.error;
  if (run.classic != nullptr && !run.classic->stalled) {
    caption.hasComparison = true;
    caption.comparisonEccesso = run.classic->eccesso;
    caption.comparisonDifetto = run.classic->difetto;
    caption.comparisonMedio = run.classic->medio;
    caption.comparisonError = run.classic->error;
    caption.comparisonAbscissae = run.classic->points;
  }

  if (picture.started.valid()) picture.started.get();
  char reason[kPictureReasonSize];
  // Without a thread for the start, the picture is drawn without it.
  const KeptStart& kept = keptStart();
  const int status = writePicture(file, *picture.points, caption, reason, kept.made ? &kept.start : nullptr);
  // The name comes from the command line, in UTF-8; the console writes code
  // page 437.
  std::string name;
  appendUtf8AsCp437(file, name);
  console.writeText(before);
  if (status == 0) {
    console.writeText("Grafico salvato in ");
    console.writeText(name.c_str());
  } else {
    console.writeText("Grafico non salvato: ");
    console.writeText(reason);
  }
}
