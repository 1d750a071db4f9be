#include "dialogue/integration_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "console/choice.h"
#include "dialogue/abscissae.h"
#include "dialogue/parallel_points.h"
#include "dialogue/picture_points.h"
#include "dialogue/point_pipeline.h"
#include "dialogue/run_picture.h"
#include "dialogue/rectangle_sums.h"
#include "dialogue/running_sum.h"
#include "dialogue/value_check.h"
#include "evaluator/compiled_function.h"
#include "dialogue/point_value.h"

namespace {

// Asks with prompt until the word is a number with a float, which it gives;
// a word that is not a number only brings the prompt again.
float askValue(Console& console, const char* prompt) {
  char Input[kInputSize];
  long double value = 0;
  int check;
  do {
    console.writeText(prompt);
    console.readWord(Input);
    check = checkFloatValue(Input, value);
    console.writeText(valueRefusalMessage(check));
  } while (check != kValueAccepted);
  return static_cast<float>(value);
}

// The typed b is compared with a unrounded.
float askUpperBound(Console& console, float a) {
  char Input[kInputSize];
  long double value = 0;
  int check;
  do {
    console.writeText("\n\na =");
    console.writeFloat(a);
    console.writeText("\n\nInserisci  b(N.B.  b > a) -->");
    console.readWord(Input);
    check = checkUpperBound(Input, a, value);
    console.writeText(valueRefusalMessage(check));
  } while (check != kValueAccepted);
  return static_cast<float>(value);
}

// Gives the number of parts unrounded: the step is computed from it; the
// word as typed goes to Input (kInputSize bytes), for the picture's caption.
long double askNumberOfParts(Console& console, char* Input) {
  long double parts = 0;
  int check;
  do {
    console.writeText("\n\nInserisci il numero di parti in cui vuoi divere l'intervallo:-->");
    console.readWord(Input);
    check = checkNumberOfParts(Input, parts);
    console.writeText(valueRefusalMessage(check));
  } while (check != kValueAccepted);
  return parts;
}

constexpr int kYes = 1;
constexpr int kNo = 2;

bool askWhetherTheoreticalValueIsKnown(Console& console) {
  int yesorno;
  do {
    console.writeText("\n\nConosci il valore teorico dell'integrale?\n1. Si   2. No  --->  ");
    yesorno = readChoice(console, kYes, kNo);
  } while (yesorno == kNoChoice);
  return yesorno == kYes;
}

}  // namespace

void writeIntegralTitle(Console& console, const DialogueState& s) {
  console.writeText("\n\n   L'integrale definito da ");
  console.writeFloat(s.a);
  console.writeText(" a ");
  console.writeFloat(s.b);
  console.writeText(" di\n\n ");
  writeFunction(console, s.entry);
}

void writeReportHeading(Console& console, const DialogueState& s) {
  writeIntegralTitle(console, s);
  console.writeText("\n\n  Utilizzando un passo uguale a ");
  console.writeFloat(s.h);
}

namespace {

// Shows how far a long evaluation has come, where the console can.
class Progress {
 public:
  Progress(Console& console, long long total) : console_(console), total_(total) {
    console_.beginProgress();
  }
  ~Progress() { end(); }

  void update(long long done) {
    if (!console_.showsProgress()) return;
    auto now = std::chrono::steady_clock::now();
    if (now - start_ < kQuietTime || now - lastShown_ < kInterval) return;
    lastShown_ = now;
    console_.showProgress(static_cast<int>(std::min<long long>(done * 100 / total_, 100)));
  }

  // Also ends the quiet input of the computation, shown or not.
  void end() { console_.endProgress(); }

 private:
  static constexpr std::chrono::milliseconds kQuietTime{500};
  static constexpr std::chrono::milliseconds kInterval{100};
  Console& console_;
  long long total_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastShown_{};
};

// Each failed point of a block, in order: the message and its key wait.
void tellOfFailedPoints(Console& console, Progress& progress, const PointBlock& block) {
  for (int k = 0, left = block.failures; left > 0; ++k) {
    if (!block.failed[k]) continue;
    --left;
    progress.end();
    reportFailedPoint(console);
  }
}

// The evaluation loop: f at every abscissa from a while it is not above b,
// summed in their order (point_pipeline.h says how the work is shared out).
// The failed points of a block are told of (or only counted, when
// failedPoints is given) before its values are added; adding prints
// nothing, so the screen is the same as if every point had been evaluated
// and added in turn. Gives how many abscissae were evaluated.
//
// With a picture, each block is folded into its columns by the thread that
// evaluates it, and the columns are merged into the collector on this
// thread, in order.
long long evaluateAbscissae(Console& console, DialogueState& s, float passo, long long total,
                            long long* failedPoints, PicturePoints* picture) {
  CompiledFunction f;
  compileFunction(s.entry.funzione, s.entry.lung, f);
  Progress progress(console, total);
  long long done = 0;
  // Without any abscissa (b below a) prim and y keep what they held.
  RunningSum sum{0, s.prim, s.y, 0};
  sumPointsInOrder(f, s.a, s.b, passo, sum, programPool(), [&](const PointBlock& block) {
    if (failedPoints != nullptr) {
      *failedPoints += block.failures;
    } else {
      tellOfFailedPoints(console, progress, block);
    }
    if (picture) {
      addPictureBlock(*picture, block.picture, block.abscissae, block.values, block.failed, block.count);
    }
    done += block.count;
    progress.update(done);
  }, picture);
  progress.end();
  s.som = sum.som;
  s.prim = sum.prim;
  s.y = sum.ulti;
  s.ulti = sum.ulti;
  return done;
}

}  // namespace

void writeReportResults(Console& console, const DialogueState& s, bool theoreticalValueKnown) {
  const RectangleSums sums = formRectangleSums(s.som, s.prim, s.ulti, s.h);
  console.writeText("\n\nIntegrale definito per Eccesso =");
  console.writeFloat(static_cast<float>(sums.eccesso));
  console.writeText("\n\nIntegrale definito per Difetto =");
  console.writeFloat(static_cast<float>(sums.difetto));
  console.writeText("\n\nIntegrale Medio =");
  console.writeFloat(static_cast<float>(sums.medio));
  if (!theoreticalValueKnown) return;
  console.writeText("\n\nIntegrale inserito dall'utente =");
  console.writeFloat(s.intT);
  console.writeText("\n\nErrore Riscontrato =");
  if (s.intT == 0) {
    // The error is relative to the theoretical value: there is none for 0.
    console.writeText("non calcolabile (valore teorico nullo)");
    return;
  }
  console.writeFloat(percentageError(sums.medio, s.intT));
}

const char kStepStuckMessage[] = "Passo troppo piccolo: l'ascissa non avanza fino a b.";

long long abscissaeOfRun(const DialogueState& s) {
  // Counting the abscissae beforehand finds a step that never reaches b
  // before any point is evaluated; where the walk splits exactly the count
  // takes microseconds.
  return countAbscissae(s.a, s.b, s.h);
}

long long evaluateRun(Console& console, DialogueState& s, long long total,
                      long long* failedPoints, PicturePoints* picture) {
  return evaluateAbscissae(console, s, s.h, total, failedPoints, picture);
}

void integrationReport(Console& console, DialogueState& s, bool theoreticalValueKnown, const char* parts) {
  console.clearScreen();
  writeReportHeading(console, s);
  const long long total = abscissaeOfRun(s);
  if (total < 0) {
    console.writeText("\n\n");
    console.writeText(kStepStuckMessage);
  } else {
    RunPicture picture;
    evaluateRun(console, s, total, nullptr, beginRunPicture(picture, s));
    writeReportResults(console, s, theoreticalValueKnown);
    endRunPicture(console, picture, s, parts, theoreticalValueKnown);
  }
}

void integrationRun(Console& console, DialogueState& s) {
  s.a = askValue(console, "\nInserisci  a-->");
  console.clearScreen();
  s.b = askUpperBound(console, s.a);
  console.clearScreen();

  console.writeText("\n\nIntegrale definito da ");
  console.writeText("\na =");
  console.writeFloat(s.a);
  console.writeText("\nb =");
  console.writeFloat(s.b);
  char partsWord[kInputSize];
  const long double parts = askNumberOfParts(console, partsWord);
  s.h = static_cast<float>((static_cast<long double>(s.b) - s.a) / parts);
  const bool theoreticalValueKnown = askWhetherTheoreticalValueIsKnown(console);
  if (theoreticalValueKnown) {
    s.intT = askValue(console, "\n\nInserisci  il valore teorico dell'integrale-->");
  }

  integrationReport(console, s, theoreticalValueKnown, partsWord);
  console.waitKey();
}
