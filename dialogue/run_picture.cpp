#include "dialogue/run_picture.h"

#include <string>

#include "console/cp437.h"
#include "dialogue/integration_run.h"

RunPicture::~RunPicture() {
  if (started.valid()) started.wait();
  endPictureStart(start);
}

PicturePoints* beginRunPicture(RunPicture& picture, const DialogueState& s) {
  if (s.picture == nullptr) return nullptr;
  picture.points = std::make_unique<PicturePoints>();
  startPicturePoints(*picture.points, s.a, s.b, kPictureColumns);
  // The font and the image take longer than the drawing itself; made beside
  // the evaluation, they are ready by the time the points are.
  const PictureFormat format = pictureFormatOf(s.picture);
  picture.started = std::async(std::launch::async, [&picture, format] { startPicture(format, picture.start); });
  return picture.points.get();
}

void endRunPicture(Console& console, RunPicture& picture, const DialogueState& s, const char* parts,
                   bool theoreticalValueKnown) {
  if (!picture.points) return;
  ReportResults results;
  reportResults(s, theoreticalValueKnown, results);
  PictureCaption caption;
  caption.funzione = s.funzione;
  caption.lung = s.lung;
  caption.a = s.a;
  caption.b = s.b;
  caption.parts = parts;
  caption.h = s.h;
  caption.eccesso = results.eccesso;
  caption.difetto = results.difetto;
  caption.medio = results.medio;
  caption.hasTheoretical = theoreticalValueKnown;
  caption.intT = s.intT;
  caption.errorDefined = results.errorDefined;
  caption.error = results.error;

  picture.started.get();
  char reason[kPictureReasonSize];
  const int status = writePicture(s.picture, *picture.points, caption, reason, &picture.start);
  // The name comes from the command line, in UTF-8; the console writes code
  // page 437.
  std::string file;
  appendUtf8AsCp437(s.picture, file);
  if (status == 0) {
    console.writeText("\n\nGrafico salvato in ");
    console.writeText(file.c_str());
  } else {
    console.writeText("\n\nGrafico non salvato: ");
    console.writeText(reason);
  }
}
