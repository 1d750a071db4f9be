#include "dialogue/run_picture.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "console/cp437.h"
#include "console/terminal_mode.h"
#include "dialogue/heap_ready.h"
#include "dialogue/parallel_points.h"
#include "dialogue/png_strips.h"
#include "dialogue/rectangle_sums.h"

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

PicturePoints* beginRunPicture(RunPicture& picture, const DialogueState& s) {
  if (s.picture == nullptr) return nullptr;
  picture.points = std::make_unique<PicturePoints>();
  startPicturePoints(*picture.points, s.a, s.b, kPictureColumns);
  // What needs no point (the font, the image) is made beside the
  // evaluation, ready by the time the points are.
  const PictureFormat format = pictureFormatOf(s.picture);
  // The PNG's strips are drawn on the pool's threads, which get ready for
  // them during the run.
  if (format == kPicturePng) programPool().duringNextRun(readyPoolThreadForStrips);
  if (keptStart().made && keptStart().start.format == format) return picture.points.get();
  // An SVG or PDF is written on this thread, whose heap the start makes
  // ready too (heap_ready.h); a PNG's main work is on the pool.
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
  return picture.points.get();
}

void endRunPicture(Console& console, RunPicture& picture, const DialogueState& s, const char* parts,
                   bool theoreticalValueKnown, const char* before, const SecondOpinion* second) {
  if (!picture.points) return;
  const RectangleSums sums = formRectangleSums(s.som, s.prim, s.ulti, s.h);
  PictureCaption caption;
  caption.funzione = s.entry.funzione;
  caption.lung = s.entry.lung;
  caption.a = s.a;
  caption.b = s.b;
  caption.parts = parts;
  caption.h = s.h;
  caption.eccesso = static_cast<float>(sums.eccesso);
  caption.difetto = static_cast<float>(sums.difetto);
  caption.medio = static_cast<float>(sums.medio);
  caption.hasTheoretical = theoreticalValueKnown;
  caption.intT = s.intT;
  // As the report: no error against a theoretical value of 0.
  caption.errorDefined = theoreticalValueKnown && s.intT != 0;
  if (caption.errorDefined) caption.error = percentageError(sums.medio, s.intT);
  if (second != nullptr && second->computed) {
    caption.hasComparison = true;
    caption.comparisonEccesso = static_cast<float>(second->sums.eccesso);
    caption.comparisonDifetto = static_cast<float>(second->sums.difetto);
    caption.comparisonMedio = static_cast<float>(second->sums.medio);
    if (caption.errorDefined) caption.comparisonError = percentageError(second->sums.medio, s.intT);
    caption.comparisonAbscissae = second->exactAbscissae;
  }

  if (picture.started.valid()) picture.started.get();
  char reason[kPictureReasonSize];
  // Without a thread for the start, the picture is drawn without it.
  const KeptStart& kept = keptStart();
  const int status = writePicture(s.picture, *picture.points, caption, reason, kept.made ? &kept.start : nullptr);
  // The name comes from the command line, in UTF-8; the console writes code
  // page 437.
  std::string file;
  appendUtf8AsCp437(s.picture, file);
  console.writeText(before);
  if (status == 0) {
    console.writeText("Grafico salvato in ");
    console.writeText(file.c_str());
  } else {
    console.writeText("Grafico non salvato: ");
    console.writeText(reason);
  }
}
