#include "dialogue/integration_run.h"

#include <algorithm>
#include <chrono>

#include "console/choice.h"
#include "dialogue/run_picture.h"
#include "dialogue/value_check.h"
#include "evaluator/compiled_function.h"
#include "integration/abscissae.h"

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

// The word as typed goes to Input (kInputSize bytes), for the picture's
// caption.
long long askNumberOfParts(Console& console, char* Input) {
  long long parts = 0;
  int check;
  do {
    console.writeText("\n\nInserisci il numero di parti in cui vuoi dividere l'intervallo:-->");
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
    console.writeText("\n\nConosci il valore teorico dell'integrale?\n1. S\x8D   2. No  --->  ");
    yesorno = readChoice(console, kYes, kNo);
  } while (yesorno == kNoChoice);
  return yesorno == kYes;
}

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

}  // namespace

void writeIntegralTitle(Console& console, const FunctionEntry& entry, float a, float b) {
  console.writeText("\n\n   L'integrale definito da ");
  console.writeFloat(a);
  console.writeText(" a ");
  console.writeFloat(b);
  console.writeText(" di\n\n ");
  writeFunction(console, entry);
}

void writeReportHeading(Console& console, const FunctionEntry& entry, float a, float b, float step) {
  writeIntegralTitle(console, entry, a, b);
  console.writeText("\n\n  Utilizzando un passo uguale a ");
  console.writeFloat(step);
}

RunOutcome evaluateRun(Console& console, const FunctionEntry& entry, float a, float b, long long parts,
                       const float* theoretical, WorkerPool& pool, BlockObserver* observer) {
  CompiledFunction f;
  compileFunction(entry.funzione, entry.lung, f);
  const Grid grid = makeGrid(a, b, parts);
  Progress progress(console, parts + 1);
  const PointTotals totals =
      evaluateGrid(f, grid, pool, observer, [&](long long done) { progress.update(done); });
  progress.end();
  RunOutcome outcome;
  outcome.results = formRunResults(totals.all, totals.first, totals.last, a, b, parts, theoretical);
  outcome.failedPoints = totals.failed;
  return outcome;
}

void reportFailedPoint(Console& console) {
  console.writeText("\nSi \x8A verificato un errore durante i calcoli. Controllare la funzione e {a,b}\n");
  console.waitKey();
}

void writeTheoreticalValue(Console& console, float intT) {
  console.writeText("\n\nIntegrale inserito dall'utente =");
  console.writeFloat(intT);
}

void writeReportResults(Console& console, const RunResults& results, bool theoreticalValueKnown, float intT) {
  console.writeText("\n\nIntegrale definito per Eccesso =");
  console.writeFloat(results.eccesso);
  console.writeText("\n\nIntegrale definito per Difetto =");
  console.writeFloat(results.difetto);
  console.writeText("\n\nIntegrale Medio =");
  console.writeFloat(results.medio);
  if (!theoreticalValueKnown) return;
  writeTheoreticalValue(console, intT);
  console.writeText("\n\nErrore Riscontrato =");
  if (!results.errorDefined) {
    // The error is relative to the theoretical value: there is none for 0.
    console.writeText("non calcolabile (valore teorico nullo)");
    return;
  }
  console.writeFloat(results.error);
}

void integrationReport(Console& console, DialogueState& s, long long parts, const char* partsWord,
                       bool theoreticalValueKnown) {
  console.clearScreen();
  writeReportHeading(console, s.entry, s.a, s.b, exactStep(s.a, s.b, parts));
  RunPicture picture;
  BlockObserver* observer = beginRunPicture(picture, s.picture, s.a, s.b);
  const RunOutcome outcome = evaluateRun(console, s.entry, s.a, s.b, parts,
                                         theoreticalValueKnown ? &s.intT : nullptr, *s.pool, observer);
  for (long long k = 0; k < outcome.failedPoints; ++k) reportFailedPoint(console);
  writeReportResults(console, outcome.results, theoreticalValueKnown, s.intT);
  RunCaption caption;
  caption.entry = &s.entry;
  caption.a = s.a;
  caption.b = s.b;
  caption.parts = partsWord;
  caption.results = outcome.results;
  caption.theoreticalValueKnown = theoreticalValueKnown;
  caption.intT = s.intT;
  endRunPicture(console, picture, s.picture, caption);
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
  const long long parts = askNumberOfParts(console, partsWord);
  const bool theoreticalValueKnown = askWhetherTheoreticalValueIsKnown(console);
  if (theoreticalValueKnown) {
    s.intT = askValue(console, "\n\nInserisci  il valore teorico dell'integrale-->");
  }

  integrationReport(console, s, parts, partsWord, theoreticalValueKnown);
  console.waitKey();
}
