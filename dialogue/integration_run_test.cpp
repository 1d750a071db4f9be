#include "dialogue/integration_run.h"

#include <gtest/gtest.h>

#include <string>

#include "console/float_format.h"
#include "dialogue/point_value.h"
#include "testing/scripted_console.h"

namespace {

const std::string kAskA = "\nInserisci  a-->";
const std::string kAskParts =
    "\n\nInserisci il numero di parti in cui vuoi divere l'intervallo:-->";
const std::string kAskKnown = "\n\nConosci il valore teorico dell'integrale?\n1. Si   2. No  --->  ";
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
  s.ins = 1;
  return s;
}

// One integration run of function on the typed answers; its whole output.
std::string run(const std::string& function, const std::string& typed,
                DialogueState* out = nullptr) {
  DialogueState s = withFunction(function);
  ScriptedConsole console(typed);
  integrationRun(console, s);
  EXPECT_EQ(console.unread().find_first_not_of(" \n"), std::string::npos)
      << "answers left over: " << console.unread();
  if (out) *out = s;
  return console.output();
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

TEST(IntegrationRun, TheErrorUsesTheUnroundedMean) {
  DialogueState s;
  EXPECT_EQ(run("x", "0 1 3 1 0.5", &s),
            questions("0", "1") + kAskValue + heading("0", "1", "x", "0.333333") +
                results("0.666667", "0.333333", "0.5") + userValue("0.5", "-2.980232e-06") +
                "[KEY]");
  EXPECT_EQ(s.som, 2.0f);
  EXPECT_EQ(s.prim, 0.0f);
  EXPECT_EQ(s.ulti, 1.0f);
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
      "y 0 -3 0.0 +4 "        // parts: silently, then not above 0 three times
      "si 0 3 1.5 "           // yes/no: invalid, unsupported twice, then 1.5 is yes
      "z 0.5";                // theoretical value: silently
  const std::string notAboveA = "\nb deve essere maggiore di a";
  const std::string notAboveZero = "\nb deve essere maggiore di 0";
  const std::string expected =
      kAskA + kAskA + kAskA + "[CLS]" +
      askB("0") + askB("0") + notAboveA + askB("0") + notAboveA + askB("0") +
      "[CLS]" + boundsEcho("0", "1") +
      kAskParts + kAskParts + notAboveZero + kAskParts + notAboveZero + kAskParts +
      notAboveZero + kAskParts +
      kAskKnown + "Valore non valido" + kAskKnown + "Valore non supportato[KEY]" + kAskKnown +
      "Valore non supportato[KEY]" + kAskKnown +
      kAskValue + kAskValue + heading("0", "1", "x", "0.25") +
      results("0.625", "0.375", "0.5") + userValue("0.5", "0") + "[KEY]";
  EXPECT_EQ(run("x", typed), expected);
}

TEST(IntegrationRun, FewerThanOnePartEvaluatesOnlyA) {
  EXPECT_EQ(run("x", "0 1 0.5 1 0.25"),
            questions("0", "1") + kAskValue + heading("0", "1", "x", "2") +
                results("0", "0", "0") + userValue("0.25", "100") + "[KEY]");
}

TEST(IntegrationRun, AStepThatCannotAdvanceIsReported) {
  // b is above a only beyond float precision: the stored b equals a.
  EXPECT_EQ(run("x", "1 1.00000001 4 2"),
            questions("1", "1") + heading("1", "1", "x", "0") +
                "\n\nPasso troppo piccolo: l'ascissa non avanza fino a b.[KEY]");
  // A step far below the float spacing of the interval.
  EXPECT_EQ(run("x", "1 2 100000000000000000000 2"),
            questions("1", "2") + heading("1", "2", "x", "1e-20") +
                "\n\nPasso troppo piccolo: l'ascissa non avanza fino a b.[KEY]");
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
  // 3e38 at every abscissa: the sums overflow the float range.
  EXPECT_EQ(run("300000000000000000000000000000000000000", "0 1 4 2"),
            questions("0", "1") +
                heading("0", "1", "300000000000000000000000000000000000000", "0.25") +
                results("non rappresentabile", "non rappresentabile", "non rappresentabile") +
                "[KEY]");
}

TEST(IntegrationRun, FailedPointsCountAsZero) {
  const std::string failed =
      "Si è verificato un errore durante i calcoli.Controllare la funzione e {a,b}\n[KEY]";
  // rad(x) fails at 0, the first abscissa: prim is 0.
  DialogueState s;
  std::string shown = run("rad(x)", "0 1 4 2", &s);
  EXPECT_EQ(shown.substr(0, shown.find(failed)), questions("0", "1") +
                                                      heading("0", "1", "rad(x)", "0.25"));
  EXPECT_EQ(s.prim, 0.0f);
  // rad(x-1) fails everywhere on [0, 1]: a message and a wait per point.
  shown = run("rad(x-1)", "0 1 4 1 1", &s);
  std::string messages;
  for (int k = 0; k < 5; ++k) messages += failed;
  EXPECT_EQ(shown, questions("0", "1") + kAskValue + heading("0", "1", "rad(x-1)", "0.25") +
                       messages + results("0", "0", "0") + userValue("1", "100") + "[KEY]");
  // rad(1-(x)) fails only at 1, the last abscissa: ulti is 0, and the
  // left-point sum is the whole sum times the step.
  shown = run("rad(1-(x))", "0 1 4 2", &s);
  EXPECT_EQ(s.ulti, 0.0f);
  EXPECT_EQ(s.prim, 1.0f);
  std::size_t first = shown.find(failed);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(shown.find(failed, first + 1), std::string::npos);
  char difetto[kFloatTextSize];
  formatFloat(static_cast<float>(static_cast<long double>(s.som) * 0.25L), difetto);
  EXPECT_NE(shown.find(std::string("Difetto =") + difetto), std::string::npos) << shown;
}

TEST(IntegrationRun, NegativeBoundsAndALongFunction) {
  EXPECT_EQ(run("x", "-1 1 4 2"),
            questions("-1", "1") + heading("-1", "1", "x", "0.5") + results("0.5", "-0.5", "0") +
                "[KEY]");
}

// The run evaluates its points in parallel blocks through the compiled form;
// what it shows and sums must be what evaluating one point at a time with
// the text gives.
TEST(IntegrationRun, ManyPointsGiveWhatOnePointAtATimeGives) {
  struct Case {
    const char* function;
    float a, b;
    const char* parts;
  };
  const Case cases[] = {
      {"rad((x*2)-1)", 0, 1, "10000"},  // fails on the first half
      {"sen(x)+2", 0, 1, "1234567"},
      {"(x)(x)", -1, 1, "30000"},         // touching groups: the textual path
      {"1/(x)", -1, 1, "20000"},          // fails where x is 0
      // A step of 2^-20 walks exactly: x is 0 at the first point of the
      // second block of 2^20 points, and a third block holds the last one.
      {"1/(x)", -1, 1, "2097152"},
  };
  for (const Case& c : cases) {
    ScriptedConsole reference("");
    DialogueState s = withFunction(c.function);
    float passo = static_cast<float>((static_cast<long double>(c.b) - c.a) /
                                     static_cast<long double>(std::stold(c.parts)));
    float som = 0, prim = 0, y = 0;
    for (float ind = c.a; !(ind > c.b); ind = ind + passo) {
      y = fx(reference, s.entry.funzione, s.entry.lung, ind);
      if (ind == c.a) prim = y;
      som = som + y;
    }

    char a[kFloatTextSize], b[kFloatTextSize], step[kFloatTextSize];
    formatFloat(c.a, a);
    formatFloat(c.b, b);
    formatFloat(passo, step);
    DialogueState after;
    std::string shown = run(c.function, std::string(a) + " " + b + " " + c.parts + " 2", &after);
    const std::string stepLine = std::string("uguale a ") + step;
    std::size_t start = shown.find(stepLine) + stepLine.size();
    std::size_t end = shown.find("\n\nIntegrale definito per Eccesso");
    ASSERT_LT(start, end + 1) << c.function;
    EXPECT_EQ(shown.substr(start, end - start), reference.output()) << c.function;
    EXPECT_EQ(after.som, som) << c.function;
    EXPECT_EQ(after.prim, prim) << c.function;
    EXPECT_EQ(after.ulti, y) << c.function;
  }
}
