#include "dialogue/one_shot_run.h"

#include <cstring>
#include <string>

#include "base/cp437.h"
#include "dialogue/parts_run.h"
#include "dialogue/single_run.h"
#include "dialogue/value_check.h"
#include "editor/text_entry.h"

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
  s.functionEntered = true;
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
  if (run.partsList.count > 1) {
    runPartsTable(out, s, run.partsList, run.theoreticalValueKnown, run.comparison);
    return;
  }
  SingleRun single;
  single.entry = &s.entry;
  single.a = s.a;
  single.b = s.b;
  single.parts = run.partsList.value[0];
  single.partsWord = run.partsList.word[0];
  single.theoreticalValueKnown = run.theoreticalValueKnown;
  single.intT = s.intT;
  single.comparison = run.comparison;
  single.picture = s.picture;
  reportSingleRun(out, single, *s.pool);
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
