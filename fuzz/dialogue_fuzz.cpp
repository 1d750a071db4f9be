// Fuzz target for the whole dialogue: arbitrary bytes as everything a user
// types in one run, from the main menu on.
//
// Input layout: byte 0 is the number of key presses answered (0 to 255);
// the remaining bytes are the typed lines. The run must end, by option 3 or
// by the script running out, and it must get there in a number of console
// operations bounded by the size of the input: a loop that asks again
// without reading anything would otherwise spin for ever.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogue/main_menu.h"
#include "dialogue/state.h"
#include "integration/worker_pool.h"
#include "testing/scripted_console.h"

namespace {

constexpr int kMostPartsDigits = 4;

// A number of parts with more than kMostPartsDigits digits before its point
// (leading zeros and the sign not counted).
bool isLargeNumberOfParts(const char* word) {
  const char* c = word;
  if (*c == '+' || *c == '-') ++c;
  while (*c == '0') ++c;
  int digits = 0;
  while (*c >= '0' && *c <= '9') ++c, ++digits;
  return digits > kMostPartsDigits;
}

// Counts every console operation and traps past the bound.
//
// It also ends the run where the number of parts is answered with a large
// number. The run evaluates f at about that many points; under the fuzzer's
// instrumentation every point is slow, and the threads of a large block
// contend for the allocator and the shared coverage counters, so that a run
// of tens of thousands of parts looks like a hang. That is the program doing
// its job, not a hang, so rather than cap anything in the program the run is
// cut there, exactly as if the typed input ended before that word. Four
// digits still reach the blocks that are spread over threads (from 4097
// points), and every other question still sees numbers of any length.
class BoundedConsole : public ScriptedConsole {
 public:
  BoundedConsole(std::string typed, long keyPresses, long bound)
      : ScriptedConsole(std::move(typed), keyPresses), bound_(bound) {}

  void clearScreen() override {
    step();
    ScriptedConsole::clearScreen();
  }
  void writeText(const char* text) override {
    step();
    partsAsked_ = std::strstr(text, "numero di parti") != nullptr;
    ScriptedConsole::writeText(text);
  }
  void writeChar(char c) override {
    step();
    ScriptedConsole::writeChar(c);
  }
  void readWord(char* input) override {
    step();
    ScriptedConsole::readWord(input);
    if (partsAsked_ && isLargeNumberOfParts(input)) throw ScriptEnded{};
  }
  void waitKey() override {
    step();
    ScriptedConsole::waitKey();
  }

 private:
  void step() {
    if (++steps_ <= bound_) return;
    std::fprintf(stderr, "the dialogue took more than %ld console operations\n", bound_);
    __builtin_trap();
  }

  long bound_;
  long steps_ = 0;
  bool partsAsked_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const long keyPresses = data[0];
  const std::uint8_t* typed = data + 1;
  const std::size_t typedSize = size - 1;

  const long bound = 10000 + 1000 * static_cast<long>(size);
  BoundedConsole console(std::string(reinterpret_cast<const char*>(typed), typedSize),
                         keyPresses, bound);
  // The threads of the runs, the same for every input, as the program's.
  static WorkerPool pool(2);
  DialogueState state;
  state.pool = &pool;
  try {
    mainMenuLoop(console, state);
  } catch (const ScriptEnded&) {
  }
  return 0;
}
