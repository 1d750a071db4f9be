#include "dialogue/one_shot_run.h"

#include <cstring>
#include <string>

#include "base/cp437.h"
#include "report/comparison_report.h"
#include "dialogue/integration_run.h"
#include "dialogue/parts_run.h"
#include "dialogue/run_picture.h"
#include "dialogue/value_check.h"
#include "editor/text_entry.h"
#include "evaluator/compiled_function.h"
#include "integration/classic_run.h"

namespace {

// The dialogue's refusal of a value, as one line in UTF-8 naming the option.
// A word the number check refuses gets the dialogue's "Valore non valido".
void describeRefusal(const char* option, const char* word, int refusal,
                     char (&problem)[kOneShotProblemSize]) {
  std::string reason;
  if (refusal == kValueNotNumber) {
    reason = "Valore non valido";
  } else {
    const char* message = valueRefusalMessage(refusal);
    if (*message == '\n') ++message;
    for (; *message; ++message) appendCp437AsUtf8(static_cast<unsigned char>(*message), reason);
  }
  std::snprintf(problem, sizeof problem, "%s '%s': %s", option, word, reason.c_str());
}

// A word as the dialogue would have read it: one that does not fit its
// buffer is read as an empty word, which no check accepts.
const char* asTypedWord(const char* word) {
  return std::strlen(word) < static_cast<std::size_t>(kInputSize) ? word : "";
}

}  // namespace

int readOneShotValues(const CommandLine& line, OneShotValues& run,
                      char (&problem)[kOneShotProblemSize]) {
  problem[0] = '\0';
  DialogueState& s = run.s;
  char textProblem[kTextProblemSize];
  if (enterFunctionText(line.function, s.entry, textProblem) != kTextEntered) {
    std::snprintf(problem, sizeof problem, "%s", textProblem);
    return kExitRefused;
  }
  s.ins = 1;
  s.picture = line.picture;

  long double value = 0;
  int check = checkFloatValue(asTypedWord(line.lowerBound), value);
  if (check != kValueAccepted) {
    describeRefusal("-a", line.lowerBound, check, problem);
    return kExitRefused;
  }
  s.a = static_cast<float>(value);
  check = checkUpperBound(asTypedWord(line.upperBound), s.a, value);
  if (check != kValueAccepted) {
    describeRefusal("-b", line.upperBound, check, problem);
    return kExitRefused;
  }
  s.b = static_cast<float>(value);
  PartsRefusal refused;
  const int listed = readPartsList(line.parts, run.partsList, refused);
  if (listed == kPartsTooMany) {
    std::snprintf(problem, sizeof problem, "-n: al massimo %d numeri di parti", kMostListEntries);
    return kExitRefused;
  }
  if (listed != kPartsRead) {
    // A list names the entry; a single number is named as the other values.
    const std::string entry(line.parts + refused.offset, refused.length);
    const bool single = std::strchr(line.parts, ',') == nullptr;
    char option[32] = "-n";
    if (!single) std::snprintf(option, sizeof option, "-n, voce %d", refused.entry);
    describeRefusal(option, single ? line.parts : entry.c_str(), refused.refusal, problem);
    return kExitRefused;
  }
  run.comparison = line.comparison;
  run.theoreticalValueKnown = line.theoretical != nullptr;
  if (run.theoreticalValueKnown) {
    check = checkFloatValue(asTypedWord(line.theoretical), value);
    if (check != kValueAccepted) {
      describeRefusal("-t", line.theoretical, check, problem);
      return kExitRefused;
    }
    s.intT = static_cast<float>(value);
  }
  return kExitDone;
}

void runOnce(const OneShotValues& run, Console& out) {
  const DialogueState& s = run.s;
  RunPicture picture;
  BlockObserver* observer = beginRunPicture(picture, s.picture, s.a, s.b);
  const int last = run.partsList.count - 1;
  RunCaption caption;
  caption.entry = &s.entry;
  caption.a = s.a;
  caption.b = s.b;
  caption.parts = run.partsList.word[last];
  caption.theoreticalValueKnown = run.theoreticalValueKnown;
  caption.intT = s.intT;
  ClassicResults classic;
  if (run.comparison) caption.classic = &classic;
  if (run.partsList.count > 1) {
    runPartsTable(out, s, run.partsList, run.theoreticalValueKnown, run.comparison, observer,
                  &caption.results, &classic);
    // The table ends its last line.
    endRunPicture(out, picture, s.picture, caption, "\n");
    if (picture.points) out.writeText("\n");
    return;
  }
  const long long parts = run.partsList.value[0];
  const float* theoretical = run.theoreticalValueKnown ? &s.intT : nullptr;
  writeReportHeading(out, s.entry, s.a, s.b, exactStep(s.a, s.b, parts));
  const RunOutcome outcome = evaluateRun(out, s.entry, s.a, s.b, parts, theoretical, *s.pool, observer);
  for (long long k = 0; k < outcome.failedPoints; ++k) reportFailedPoint(out);
  writeReportResults(out, outcome.results, run.theoreticalValueKnown, s.intT);
  caption.results = outcome.results;
  if (run.comparison) {
    CompiledFunction f;
    compileFunction(s.entry.funzione, s.entry.lung, f);
    classic = classicRun(f, s.a, s.b, parts, theoretical, *s.pool);
    writeComparison(out, classic, parts + 1, run.theoreticalValueKnown);
  }
  endRunPicture(out, picture, s.picture, caption);
  out.writeText("\n");
}

int oneShotRun(const CommandLine& line, WorkerPool& pool, Console& out, std::FILE* err) {
  OneShotValues run;
  char problem[kOneShotProblemSize];
  if (readOneShotValues(line, run, problem) != kExitDone) {
    writeCommandFault(err, problem);
    return kExitRefused;
  }
  run.s.pool = &pool;
  runOnce(run, out);
  return kExitDone;
}
