#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "console/io_fault.h"
#include "console/stream_console.h"
#include "console/terminal_console.h"
#include "dialogue/command_line.h"
#include "dialogue/main_menu.h"
#include "dialogue/one_shot_run.h"
#include "dialogue/state.h"
#include "editor/text_entry.h"
#include "integration/worker_pool.h"

namespace {

// What went to standard output through the C streams must have got there:
// a failed write changes a done run into a fault.
int afterWritingStandardOutput(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    reportOutputFault(errno);
    return kExitWriteFault;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a write fail with EFBIG, which the program
  // tells like any other failed write, instead of killing it with the
  // report unwritten.
  std::signal(SIGXFSZ, SIG_IGN);
  CommandLine line;
  parseCommandLine(argc, argv, line);
  const int answer = answerWithoutRunning(line, stdout, stderr);
  if (answer != kNoAnswer) return afterWritingStandardOutput(answer);

  // The threads that evaluate a run: one for every usable core besides this
  // one, started now, while the program reads its input.
  WorkerPool pool(usableCores() - 1);
  if (line.action == kRunOnce) {
    StreamConsole out(stdout);
    return afterWritingStandardOutput(oneShotRun(line, pool, out, stderr));
  }

  DialogueState state;
  state.pool = &pool;
  state.picture = line.picture;
  if (line.function != nullptr) {
    // As if option 1 had been chosen and the elements typed: the dialogue
    // starts at the main menu with the function entered.
    std::string problem;
    if (enterFunctionText(line.function, state.entry, problem) != kTextEntered) {
      writeCommandFault(stderr, problem.c_str());
      return kExitRefused;
    }
    state.functionEntered = true;
  }
  TerminalConsole console;
  mainMenuLoop(console, state);
  console.flush();
  return 0;
}
