#include "console/terminal_mode.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/file_removed_on_signal.h"
#include "testing/scratch_folder.h"
#include "testing/signalled_child.h"

namespace {

// Where the terminal's handlers are in charge, they remove the file named
// for signals before the program ends by the signal.
TEST(TerminalSignalHandlers, RemoveTheFileNamedForSignalsBeforeTheProgramEnds) {
  ScratchFolder folder("terminal_mode_test");
  ASSERT_TRUE(folder.made());
  const std::string file = folder.path("half-written");
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal));
    std::ofstream(file) << "part";
    const ChildEnd end = endChildBySignal(signal, [&](const std::function<void()>& ready) {
      installTerminalSignalHandlers();
      if (nameFileToRemoveOnSignal(file.c_str())) ready();
    });
    EXPECT_TRUE(end.signalled) << "exit status " << end.exitStatus;
    EXPECT_EQ(end.signal, signal);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

}  // namespace
