#include "dialogue/integration_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>

#include "console/choice.h"
#include "console/ctrl.h"
#include "console/number_reading.h"
#include "dialogue/abscissae.h"
#include "dialogue/parallel_points.h"
#include "evaluator/compiled_function.h"
#include "dialogue/point_value.h"

namespace {

// Reads one word; when it is a number, gives true and its value, unrounded
// (64-bit significand).
bool readNumber(Console& console, long double& value) {
  char Input[kInputSize];
  console.readWord(Input);
  if (ctrl(Input) != 0) return false;
  value = readDecimal(Input);
  return true;
}

// A typed bound or theoretical value must have a float: the question is asked
// again when it has none.
bool fitsFloat(Console& console, long double value) {
  if (std::isfinite(static_cast<float>(value))) return true;
  console.writeText("\nValore fuori dall'intervallo consentito");
  return false;
}

// Asks with prompt until the word is a number with a float, which it gives;
// a word that is not a number only brings the prompt again.
float askValue(Console& console, const char* prompt) {
  long double value = 0;
  bool controllo;
  do {
    console.writeText(prompt);
    controllo = !readNumber(console, value) || !fitsFloat(console, value);
  } while (controllo);
  return static_cast<float>(value);
}

// The typed b is compared with a unrounded.
float askUpperBound(Console& console, float a) {
  long double value = 0;
  bool controllo;
  do {
    console.writeText("\n\na =");
    console.writeFloat(a);
    console.writeText("\n\nInserisci  b(N.B.  b > a) -->");
    controllo = !readNumber(console, value) || !fitsFloat(console, value);
    if (!controllo && !(value > a)) {
      console.writeText("\nb deve essere maggiore di a");
      controllo = true;
    }
  } while (controllo);
  return static_cast<float>(value);
}

// Gives the number of parts unrounded: the step is computed from it.
long double askNumberOfParts(Console& console) {
  long double parts = 0;
  bool controllo;
  do {
    console.writeText("\n\nInserisci il numero di parti in cui vuoi divere l'intervallo:-->");
    controllo = !readNumber(console, parts);
    if (!controllo && !(parts > 0)) {
      console.writeText("\nb deve essere maggiore di 0");
      controllo = true;
    }
  } while (controllo);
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

void printHeading(Console& console, const DialogueState& s) {
  console.clearScreen();
  console.writeText("\n\n   L'integrale definito da ");
  console.writeFloat(s.a);
  console.writeText(" a ");
  console.writeFloat(s.b);
  console.writeText(" di\n\n ");
  writeFunction(console, s.entry);
  console.writeText("\n\n  Utilizzando un passo uguale a ");
  console.writeFloat(s.h);
}

// Shows how far a long evaluation has come, where the console can.
class Progress {
 public:
  Progress(Console& console, long long total) : console_(console), total_(total) {}
  ~Progress() { end(); }

  void update(long long done) {
    if (!console_.showsProgress()) return;
    auto now = std::chrono::steady_clock::now();
    if (now - start_ < kQuietTime || now - lastShown_ < kInterval) return;
    lastShown_ = now;
    shown_ = true;
    // total may be an estimate.
    console_.showProgress(static_cast<int>(std::min<long long>(done * 100 / total_, 100)));
  }

  void end() {
    if (shown_) console_.endProgress();
    shown_ = false;
  }

 private:
  static constexpr std::chrono::milliseconds kQuietTime{500};
  static constexpr std::chrono::milliseconds kInterval{100};
  Console& console_;
  long long total_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastShown_{};
  bool shown_ = false;
};

// One block of abscissae and their values. The arrays are left
// uninitialised: every entry up to count is written before it is read.
struct PointBlock {
  explicit PointBlock(int size)
      : abscissae(new float[size]), values(new float[size]), failed(new unsigned char[size]) {}
  std::unique_ptr<float[]> abscissae;
  std::unique_ptr<float[]> values;
  std::unique_ptr<unsigned char[]> failed;
  int count = 0;
};

// The evaluation loop: f at every abscissa from a while it is not above b,
// summed in their order. The abscissae are taken in blocks whose values are
// computed in parallel; failed points are then told of one by one, in order,
// so the screen is the same as if every point had been evaluated in turn.
//
// Walking the abscissae and summing are chains of float additions that only
// this thread can do. When there is more than one block, a block is
// evaluated on other threads while this one walks the next block's abscissae
// and then sums the block before.
void evaluateAbscissae(Console& console, DialogueState& s, float passo, long long total) {
  constexpr int kBlock = 1 << 20;
  CompiledFunction f;
  compileFunction(s.entry.funzione, s.entry.lung, f);
  Progress progress(console, total);
  long long done = 0;

  float som = 0;
  float y = s.y;
  float prim = s.prim;
  const float a = s.a;
  auto sum = [&](const PointBlock& block) {
    // The messages of the failed points first, in their order: the sum
    // prints nothing, so the screen is the same.
    const unsigned char* failed = block.failed.get();
    const unsigned char* end = failed + block.count;
    for (const unsigned char* k = std::find(failed, end, 1); k != end; k = std::find(k + 1, end, 1)) {
      progress.end();
      reportFailedPoint(console);
    }
    // One long chain of float additions in the points' order, kept in
    // registers.
    float runningSum = som;
    float lastValue = y;
    float valueAtA = prim;
    const float* values = block.values.get();
    const float* abscissae = block.abscissae.get();
    for (int k = 0; k < block.count; ++k) {
      lastValue = values[k];
      if (abscissae[k] == a) valueAtA = lastValue;
      runningSum = runningSum + lastValue;
    }
    som = runningSum;
    y = lastValue;
    prim = valueAtA;
    done += block.count;
    progress.update(done);
  };

  // total may be an estimate: the walk itself says where it ends.
  const int size = static_cast<int>(std::clamp<long long>(total, 1, kBlock));
  float ind = s.a;
  PointBlock first(size);
  first.count = fillAbscissae(ind, s.b, passo, first.abscissae.get(), size);
  if (ind > s.b) {
    // The whole walk in one block, evaluated here (a short one stays on
    // this thread).
    evaluatePoints(f, first.abscissae.get(), first.count, first.values.get(), first.failed.get(),
                   [&](int inBlock) { progress.update(done + inBlock); });
    sum(first);
  } else {
    PointBlock second(size);
    PointBlock* now = &first;
    PointBlock* next = &second;
    std::atomic<int> evaluatedInBlock{0};
    auto startEvaluation = [&](PointBlock& block) {
      evaluatedInBlock.store(0);
      return std::async(std::launch::async, [&f, &block, &evaluatedInBlock] {
        evaluatePoints(f, block.abscissae.get(), block.count, block.values.get(),
                       block.failed.get(), [&](int inBlock) { evaluatedInBlock.store(inBlock); });
      });
    };
    // Declared after the blocks, so that leaving early (the script of a test
    // ending, say) waits for the evaluation before the blocks go.
    std::future<void> running = startEvaluation(*now);
    while (now->count > 0) {
      next->count = fillAbscissae(ind, s.b, passo, next->abscissae.get(), size);
      while (running.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        progress.update(done + evaluatedInBlock.load());
      running.get();
      if (next->count > 0) running = startEvaluation(*next);
      sum(*now);
      std::swap(now, next);
    }
  }
  progress.end();
  s.som = som;
  s.y = y;
  s.prim = prim;
  s.ulti = y;
}

void printResults(Console& console, const DialogueState& s, float passo,
                  bool theoreticalValueKnown) {
  // Each product is formed afresh at extended precision for every line that
  // uses it; only the printed value is rounded to float.
  const long double som = s.som;
  const long double eccesso = (som - s.prim) * passo;
  const long double difetto = (som - s.ulti) * passo;
  const long double medio = (eccesso + difetto) / 2.0L;
  console.writeText("\n\nIntegrale definito per Eccesso =");
  console.writeFloat(static_cast<float>(eccesso));
  console.writeText("\n\nIntegrale definito per Difetto =");
  console.writeFloat(static_cast<float>(difetto));
  console.writeText("\n\nIntegrale Medio =");
  console.writeFloat(static_cast<float>(medio));
  if (!theoreticalValueKnown) return;
  console.writeText("\n\nIntegrale inserito dall'utente =");
  console.writeFloat(s.intT);
  console.writeText("\n\nErrore Riscontrato =");
  if (s.intT == 0) {
    // The error is relative to the theoretical value: there is none for 0.
    console.writeText("non calcolabile (valore teorico nullo)");
    return;
  }
  console.writeFloat(static_cast<float>(100.0L - (medio * 100.0L) / s.intT));
}

}  // namespace

void integrationReport(Console& console, DialogueState& s, bool theoreticalValueKnown) {
  printHeading(console, s);
  const float passo = s.h;
  // Walking the abscissae once beforehand finds a step that never reaches b
  // before any point is evaluated; a step wide enough everywhere needs no
  // such walk.
  const long long total = walkSurelyAdvances(s.a, s.b, passo)
                              ? estimateAbscissae(s.a, s.b, passo)
                              : countAbscissae(s.a, s.b, passo);
  if (total < 0) {
    console.writeText("\n\nPasso troppo piccolo: l'ascissa non avanza fino a b.");
  } else {
    evaluateAbscissae(console, s, passo, total);
    printResults(console, s, passo, theoreticalValueKnown);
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
  const long double parts = askNumberOfParts(console);
  s.h = static_cast<float>((static_cast<long double>(s.b) - s.a) / parts);
  const bool theoreticalValueKnown = askWhetherTheoreticalValueIsKnown(console);
  if (theoreticalValueKnown) {
    s.intT = askValue(console, "\n\nInserisci  il valore teorico dell'integrale-->");
  }

  integrationReport(console, s, theoreticalValueKnown);
  console.waitKey();
}
