#include "dialogue/run_picture.h"

#include <string>

#include "base/cp437.h"
#include "picture/picture.h"
#include "picture/picture_frame.h"

void RunPicture::blockEvaluated(const EvaluatedBlock& block) {
  collectBlock(*points, {block.first, block.count, block.abscissae, block.values, block.failed, block.failures});
}

BlockObserver* beginRunPicture(RunPicture& picture, const char* file, float a, float b) {
  if (file == nullptr) return nullptr;
  picture.points = std::make_unique<PointCollector>();
  startCollecting(*picture.points, a, b, kPictureColumns);
  return &picture;
}

namespace {

PictureCaption pictureCaption(const RunCaption& run) {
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
  return caption;
}

}  // namespace

void endRunPicture(Console& console, RunPicture& picture, const char* file, const RunCaption& run,
                   const char* before) {
  if (!picture.points) return;
  auto points = std::make_unique<PicturePoints>();
  finishCollecting(*picture.points, *points);
  char reason[kPictureReasonSize];
  const int status = writePicture(file, *points, pictureCaption(run), reason);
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
