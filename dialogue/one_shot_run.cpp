#include "dialogue/one_shot_run.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/cp437.h"
#include "base/shown_value.h"
#include "console/stream_console.h"
#include "dialogue/parts_run.h"
#include "dialogue/single_run.h"
#include "dialogue/value_check.h"
#include "editor/text_entry.h"

namespace {

// The dialogue's refusal of a value, as one line in UTF-8 naming the option
// and the value as given. A word the number check refuses gets the
// dialogue's "Valore non valido".
std::string describeRefusal(const std::string& option, std::string_view given, int refusal) {
  std::string reason;
  if (refusal == kValueNotNumber) {
    reason = "Valore non valido";
  } else {
    const char* message = valueRefusalMessage(refusal);
    if (*message == '\n') ++message;
    for (; *message; ++message) appendCp437AsUtf8(static_cast<unsigned char>(*message), reason);
  }
  return option + " '" + shownValue(given) + "': " + reason;
}

// A value as the dialogue would read it when typed: the blanks around it
// skipped, as between words; a word too long for the dialogue's buffer is
// read as an empty word, which no check accepts.
std::string asTypedWord(const char* given) {
  std::string_view word = given;
  const std::size_t first = word.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  word = word.substr(first, word.find_last_not_of(" \t") - first + 1);
  return word.size() < static_cast<std::size_t>(kInputSize) ? std::string(word) : "";
}

}  // namespace

int readOneShotValues(const CommandLine& line, OneShotValues& run, std::string& problem) {
  problem.clear();
  DialogueState& s = run.s;
  if (enterFunctionText(line.function, s.entry, problem) != kTextEntered) return kExitRefused;
  s.functionEntered = true;
  s.picture = line.picture;

  long double value = 0;
  int check = checkFloatValue(asTypedWord(line.lowerBound).c_str(), value);
  if (check != kValueAccepted) {
    problem = describeRefusal("-a", line.lowerBound, check);
    return kExitRefused;
  }
  s.a = static_cast<float>(value);
  check = checkUpperBound(asTypedWord(line.upperBound).c_str(), s.a, value);
  if (check != kValueAccepted) {
    problem = describeRefusal("-b", line.upperBound, check);
    return kExitRefused;
  }
  s.b = static_cast<float>(value);
  PartsRefusal refused;
  const int listed = readPartsList(line.parts, run.partsList, refused);
  if (listed == kPartsTooMany) {
    problem = "-n: al massimo " + std::to_string(kMostListEntries) + " numeri di parti";
    return kExitRefused;
  }
  if (listed != kPartsRead) {
    // A list names the entry; a single number is named as the other values.
    const bool single = std::strchr(line.parts, ',') == nullptr;
    if (single) {
      problem = describeRefusal("-n", line.parts, refused.refusal);
    } else {
      problem = describeRefusal("-n, voce " + std::to_string(refused.entry),
                                std::string_view(line.parts + refused.offset, refused.length), refused.refusal);
    }
    return kExitRefused;
  }
  run.comparison = line.comparison;
  run.format = line.format;
  run.theoreticalValueKnown = line.theoretical != nullptr;
  if (run.theoreticalValueKnown) {
    check = checkFloatValue(asTypedWord(line.theoretical).c_str(), value);
    if (check != kValueAccepted) {
      problem = describeRefusal("-t", line.theoretical, check);
      return kExitRefused;
    }
    s.intT = static_cast<float>(value);
  }
  return kExitDone;
}

void runOnce(const OneShotValues& run, Console& out, Console& messages) {
  const DialogueState& s = run.s;
  if (run.format != OutputFormat::kText) {
    runMachineReport(out, messages, s, run.partsList, run.theoreticalValueKnown, run.comparison, run.format);
    return;
  }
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
  // A script reads the number of failed points once, not a message for each.
  single.tellEachFailedPoint = false;
  reportSingleRun(out, single, *s.pool);
  out.writeText("\n");
}

int oneShotRun(const CommandLine& line, WorkerPool& pool, Console& out, std::FILE* err) {
  OneShotValues run;
  std::string problem;
  if (readOneShotValues(line, run, problem) != kExitDone) {
    writeCommandFault(err, problem.c_str());
    return kExitRefused;
  }
  run.s.pool = &pool;
  StreamConsole messages(err);
  runOnce(run, out, messages);
  return kExitDone;
}
