#include "dialogue/one_shot_run.h"

#include <cstring>
#include <string>

#include "console/cp437.h"
#include "dialogue/comparison_report.h"
#include "dialogue/integration_run.h"
#include "dialogue/parts_run.h"
#include "dialogue/run_picture.h"
#include "dialogue/value_check.h"
#include "editor/text_entry.h"

namespace {

// The dialogue's refusal of a value, as one line in UTF-8 naming the option.
// A word the number check refuses gets the dialogue's "Valore non valido";
// a number of parts not above 0 is named as such, where the dialogue's
// message speaks of b.
void describeRefusal(const char* option, const char* word, int refusal,
                     char (&problem)[kOneShotProblemSize]) {
  std::string reason;
  if (refusal == kValueNotNumber) {
    reason = "Valore non valido";
  } else if (refusal == kValueNotPositive) {
    reason = "il numero di parti deve essere maggiore di 0";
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
    std::snprintf(problem, sizeof problem, "-n: al massimo %d numeri di parti", kMostParts);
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
  run.parts = run.partsList.value[0];
  run.comparison = line.comparison;
  s.h = static_cast<float>((static_cast<long double>(s.b) - s.a) / run.parts);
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

int runOnce(OneShotValues& run, Console& out, std::FILE* err) {
  RunPicture picture;
  if (run.partsList.count > 1) {
    // The picture of a table is its last row's.
    const int last = run.partsList.count - 1;
    const int status = runPartsTable(out, run.s, run.partsList, run.theoreticalValueKnown, run.comparison,
                                     beginRunPicture(picture, run.s), &run.second);
    if (picture.points && picture.points->count > 0) {
      // The table ends its last line.
      endRunPicture(out, picture, run.s, run.partsList.word[last], run.theoreticalValueKnown, "\n",
                    run.comparison ? &run.second : nullptr);
      out.writeText("\n");
    }
    return status;
  }
  const long long total = abscissaeOfRun(run.s);
  if (run.comparison) {
    CompiledFunction f;
    compileFunction(run.s.entry.funzione, run.s.entry.lung, f);
    formSecondOpinion(f, run.s.a, run.s.b, run.parts, run.s.h, run.second);
  }
  if (total < 0) {
    writeCommandFault(err, kStepStuckMessage);
    if (!run.comparison) return kExitStepStuck;
    // What the comparison finds is shown all the same.
    writeReportHeading(out, run.s);
    out.writeText("\n\n");
    out.writeText(kStepStuckMessage);
  } else {
    writeReportHeading(out, run.s);
    evaluateRun(out, run.s, total, nullptr, beginRunPicture(picture, run.s));
    writeReportResults(out, run.s, run.theoreticalValueKnown);
  }
  if (run.comparison) writeComparison(out, run.second, run.theoreticalValueKnown, run.s.intT);
  endRunPicture(out, picture, run.s, run.partsList.word[0], run.theoreticalValueKnown, "\n\n",
                run.comparison ? &run.second : nullptr);
  out.writeText("\n");
  return total < 0 ? kExitStepStuck : kExitDone;
}

int oneShotRun(const CommandLine& line, Console& out, std::FILE* err) {
  OneShotValues run;
  char problem[kOneShotProblemSize];
  if (readOneShotValues(line, run, problem) != kExitDone) {
    writeCommandFault(err, problem);
    return kExitRefused;
  }
  return runOnce(run, out, err);
}
