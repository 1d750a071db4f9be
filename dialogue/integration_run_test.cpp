#include "dialogue/integration_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/float_format.h"
#include "evaluator/point_eval.h"
#include "integration/abscissae.h"
#include "integration/exact_results.h"
#include "integration/exact_sum.h"
#include "integration/worker_pool.h"
#include "testing/scripted_console.h"

namespace {

const std::string kAskA = "\nInserisci  a-->";
const std::string kAskParts =
    "\n\nInserisci il numero di parti in cui vuoi dividere l'intervallo:-->";
const std::string kAskKnown = "\n\nConosci il valore teorico dell'integrale?\n1. S\xC3\xAC   2. No  --->  ";
const std::string kFailed =
    "\nSi \xC3\xA8 verificato un errore durante i calcoli. Controllare la funzione e {a,b}\n[KEY]";

WorkerPool& testPool() {
  static WorkerPool pool(3);
  return pool;
}
const std::string kAskValue = "\n\nInserisci  il valore teorico dell'integrale-->";

std::string askB(const std::string& a) {
  return "\n\na =" + a + "\n\nInserisci  b(N.B.  b > a) -->";
}

std::string boundsEcho(const std::string& a, const std::string& b) {
  return "\n\nIntegrale definito da \na =" + a + "\nb =" + b;
}

std::string heading(const std::string& a, const std::string& b, const std::string& f,
                    const std::string& h) {
  return "[CLS]\n\n   L'integrale definito da " + a + " a " + b + " di\n\n " + f +
         "\n\n  Utilizzando un passo uguale a " + h;
}

std::string results(const std::string& eccesso, const std::string& difetto,
                    const std::string& medio) {
  return "\n\nIntegrale definito per Eccesso =" + eccesso +
         "\n\nIntegrale definito per Difetto =" + difetto + "\n\nIntegrale Medio =" + medio;
}

std::string userValue(const std::string& value, const std::string& error) {
  return "\n\nIntegrale inserito dall'utente =" + value + "\n\nErrore Riscontrato =" + error;
}

// A dialogue state holding the finished function text.
DialogueState withFunction(const std::string& text) {
  DialogueState s;
  text.copy(s.entry.funzione, text.size());
  s.entry.lung = static_cast<int>(text.size());
  s.functionEntered = true;
  s.pool = &testPool();
  return s;
}

// One integration run of function on the typed answers; its whole output.
std::string run(const std::string& function, const std::string& typed) {
  DialogueState s = withFunction(function);
  ScriptedConsole console(typed);
  integrationRun(console, s);
  EXPECT_EQ(console.unread().find_first_not_of(" \n"), std::string::npos)
      << "answers left over: " << console.unread();
  return console.output();
}

std::string shown(float value) {
  char text[kFloatTextSize];
  formatFloat(value, text);
  return text;
}

std::string questions(const std::string& a, const std::string& b) {
  return kAskA + "[CLS]" + askB(a) + "[CLS]" + boundsEcho(a, b) + kAskParts + kAskKnown;
}

}  // namespace

TEST(IntegrationRun, TheRoadOfOneRequestWithFourParts) {
  EXPECT_EQ(run("x", "0 1 4 1 0.5"),
            questions("0", "1") + kAskValue + heading("0", "1", "x", "0.25") +
                results("0.625", "0.375", "0.5") + userValue("0.5", "0") + "[KEY]");
}

// The values of x go through their fields, which cut 0.33333334 to
// 0.3333333 and 0.6666667 to 0.6666666: the exact mean lies just below 0.5.
TEST(IntegrationRun, ThreePartsGiveTheExactSumsOfTheValues) {
  EXPECT_EQ(run("x", "0 1 3 1 0.5"),
            questions("0", "1") + kAskValue + heading("0", "1", "x", "0.333333") +
                results("0.666667", "0.333333", "0.5") + userValue("0.5", "3.973643e-06") + "[KEY]");
}

// Ten parts of sen(x)+2 take b too; a constant gives b - a for every n.
TEST(IntegrationRun, EveryRectangleIsCountedAndAConstantGivesTheLength) {
  EXPECT_EQ(run("sen(x)+2", "0 1 10 1 2.4597"),
            questions("0", "1") + kAskValue + heading("0", "1", "sen(x)+2", "0.1") +
                results("2.501388", "2.417241", "2.459315") + userValue("2.4597", "0.015677") + "[KEY]");
  EXPECT_EQ(run("1", "0 1 1000 1 1"),
            questions("0", "1") + kAskValue + heading("0", "1", "1", "0.001") + results("1", "1", "1") +
                userValue("1", "0") + "[KEY]");
  EXPECT_EQ(run("2", "-3 4 7777 2"), questions("-3", "4") + heading("-3", "4", "2", shown(7.0f / 7777)) +
                                         results("14", "14", "14") + "[KEY]");
}

TEST(IntegrationRun, AnswerTwoLeavesOutTheLastTwoLines) {
  EXPECT_EQ(run("x", "0 1 4 2"),
            questions("0", "1") + heading("0", "1", "x", "0.25") +
                results("0.625", "0.375", "0.5") + "[KEY]");
}

TEST(IntegrationRun, EveryQuestionRefusesInItsOwnWay) {
  const std::string typed =
      "abc 1. 0 "             // a: two words refused silently
      "x 0 -1 1 "             // b: refused silently, then not above a twice
      "y 0 -3 2.5 0.5 1000000001 +4. "  // parts: silently, then four reasons
      "si 0 3 1.5 "           // yes/no: invalid, unsupported twice, then 1.5 is yes
      "z 0.5";                // theoretical value: silently
  const std::string notAboveA = "\nb deve essere maggiore di a";
  const std::string notAboveZero = "\nIl numero di parti deve essere maggiore di 0";
  const std::string notWhole = "\nIl numero di parti deve essere un numero intero";
  const std::string tooMany = "\nIl numero di parti non pu\xC3\xB2 superare 1000000000";
  const std::string expected =
      kAskA + kAskA + kAskA + "[CLS]" +
      askB("0") + askB("0") + notAboveA + askB("0") + notAboveA + askB("0") +
      "[CLS]" + boundsEcho("0", "1") +
      kAskParts + kAskParts + notAboveZero + kAskParts + notAboveZero + kAskParts + notWhole + kAskParts +
      notWhole + kAskParts + tooMany + kAskParts +
      kAskKnown + "Valore non valido" + kAskKnown + "Valore non supportato[KEY]" + kAskKnown +
      "Valore non supportato[KEY]" + kAskKnown +
      kAskValue + kAskValue + heading("0", "1", "x", "0.25") +
      results("0.625", "0.375", "0.5") + userValue("0.5", "0") + "[KEY]";
  EXPECT_EQ(run("x", typed), expected);
}

// b above a only beyond float precision: the stored b equals a, the step is
// 0 and the n + 1 points all stand at a.
TEST(IntegrationRun, BStoredEqualToAGivesStepAndSumsZero) {
  EXPECT_EQ(run("x", "1 1.00000001 4 1 2"),
            questions("1", "1") + kAskValue + heading("1", "1", "x", "0") + results("0", "0", "0") +
                userValue("2", "100") + "[KEY]");
}

TEST(IntegrationRun, AZeroTheoreticalValueHasNoError) {
  EXPECT_EQ(run("x", "0 1 4 1 0"),
            questions("0", "1") + kAskValue + heading("0", "1", "x", "0.25") +
                results("0.625", "0.375", "0.5") +
                userValue("0", "non calcolabile (valore teorico nullo)") + "[KEY]");
}

TEST(IntegrationRun, ValuesBeyondTheFloatRangeAreAskedAgain) {
  const std::string huge(45, '9');
  const std::string outOfRange = "\nValore fuori dall'intervallo consentito";
  EXPECT_EQ(run("x", huge + " 0 " + huge + " 1 4 1 -" + huge + " 0.5"),
            kAskA + outOfRange + kAskA + "[CLS]" + askB("0") + outOfRange + askB("0") +
                "[CLS]" + boundsEcho("0", "1") + kAskParts + kAskKnown + kAskValue +
                outOfRange + kAskValue + heading("0", "1", "x", "0.25") +
                results("0.625", "0.375", "0.5") + userValue("0.5", "0") + "[KEY]");
}

TEST(IntegrationRun, ResultsBeyondTheFloatRangeAreNotRepresentable) {
  // 3e38 at every abscissa of [0, 2]: the sums are 6e38, beyond the floats.
  const std::string big = "300000000000000000000000000000000000000";
  EXPECT_EQ(run(big, "0 2 4 2"),
            questions("0", "2") + heading("0", "2", big, "0.5") +
                results("non rappresentabile", "non rappresentabile", "non rappresentabile") + "[KEY]");
  // On [0, 1] they are 3e38, which a float holds.
  EXPECT_EQ(run(big, "0 1 4 2"), questions("0", "1") + heading("0", "1", big, "0.25") +
                                     results("3e+38", "3e+38", "3e+38") + "[KEY]");
}

// A failed point counts 0 and shows its message and key wait, on its own
// line after the step.
TEST(IntegrationRun, FailedPointsCountAsZero) {
  // rad(x-1) fails everywhere on [0, 1]: a message and a wait per point.
  std::string messages;
  for (int k = 0; k < 5; ++k) messages += kFailed;
  EXPECT_EQ(run("rad(x-1)", "0 1 4 1 1"), questions("0", "1") + kAskValue +
                                              heading("0", "1", "rad(x-1)", "0.25") + messages +
                                              results("0", "0", "0") + userValue("1", "100") + "[KEY]");
  // rad(x) fails at 0, the first abscissa, and 1/(x) at the middle one.
  EXPECT_EQ(run("rad(x)", "0 1 4 2"), questions("0", "1") + heading("0", "1", "rad(x)", "0.25") + kFailed +
                                          results("0.768283", "0.518283", "0.643283") + "[KEY]");
  EXPECT_EQ(run("1/(x)", "-1 1 10 2"), questions("-1", "1") + heading("-1", "1", "1/(x)", "0.2") + kFailed +
                                           results("0.2", "-0.2", "1.192093e-07") + "[KEY]");
}

TEST(IntegrationRun, NegativeBounds) {
  EXPECT_EQ(run("x", "-1 1 4 2"),
            questions("-1", "1") + heading("-1", "1", "x", "0.5") + results("0.5", "-0.5", "0") +
                "[KEY]");
}

// The run evaluates its points in parallel blocks through the compiled form;
// what it shows must be what evaluating one point at a time with the text
// and summing exactly gives.
TEST(IntegrationRun, ManyPointsGiveWhatOnePointAtATimeGives) {
  struct Case {
    const char* function;
    float a, b;
    long long parts;
  };
  const Case cases[] = {
      {"rad((x*2)-1)", 0, 1, 10000},  // fails on the first half
      {"sen(x)+2", 0, 1, 123457},
      {"1/(x)", -1, 1, 20000},        // fails where x is 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    DialogueState s = withFunction(c.function);
    const Grid grid = makeGrid(c.a, c.b, c.parts);
    ExactSum all;
    float first = 0, last = 0;
    long long failed = 0;
    for (long long k = 0; k <= c.parts; ++k) {
      float value;
      if (evaluateText(s.entry.funzione, s.entry.lung, abscissa(grid, k), value) != 0) ++failed;
      addToSum(all, value);
      if (k == 0) first = value;
      if (k == c.parts) last = value;
    }
    const RunResults expected = formRunResults(all, first, last, c.a, c.b, c.parts, nullptr);
    std::string messages;
    for (long long k = 0; k < failed; ++k) messages += kFailed;
    EXPECT_EQ(run(c.function, shown(c.a) + " " + shown(c.b) + " " + std::to_string(c.parts) + " 2"),
              questions(shown(c.a), shown(c.b)) + heading(shown(c.a), shown(c.b), c.function, shown(expected.step)) +
                  messages + results(shown(expected.eccesso), shown(expected.difetto), shown(expected.medio)) +
                  "[KEY]");
  }
}
