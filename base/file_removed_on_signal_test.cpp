/*
 * Checks the naming of a file for removal from two sides. One test ends a child by a signal, then
 * looks at how it ended and whether the file is left; the other sends no signal and compares this
 * process's signal actions before, during and after a naming.
 */
#include "base/file_removed_on_signal.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "testing/scratch_folder.h"
#include "testing/signalled_child.h"

namespace {

const int kUsersSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE};

// The file goes while it is named, and stays once forgotten; either way
// the program ends by the signal, as at its default.
TEST(FileRemovedOnSignal, GoesWithTheSignalThatEndsTheProgramOnlyWhileNamed) {
  ScratchFolder folder("file_removed_on_signal_test");
  ASSERT_TRUE(folder.made());
  const std::string file = folder.path("half-written");
  for (bool forgotten : {false, true}) {
    for (int signal : kUsersSignals) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (forgotten ? ", forgotten" : ", named"));
      // Made anew each round, because the rounds that keep the file named expect it gone.
      std::ofstream(file) << "part";
      const ChildEnd end = endChildBySignal(signal, [&](const std::function<void()>& ready) {
        if (!nameFileToRemoveOnSignal(file.c_str())) return;
        if (forgotten) forgetFileToRemoveOnSignal();
        ready();
      });
      EXPECT_TRUE(end.signalled) << "exit status " << end.exitStatus;
      EXPECT_EQ(end.signal, signal);
      // The flag doubles as the expected result: false, still named, means removed; true means
      // kept.
      EXPECT_EQ(std::filesystem::exists(file), forgotten);
    }
  }
}

struct sigaction actionOf(int signal) {
  struct sigaction action;
  sigaction(signal, nullptr, &action);
  return action;
}

void setAction(int signal, void (*handler)(int)) {
  // The empty braces zero sa_flags, so SA_SIGINFO is clear and handleIfDefault judges by
  // sa_handler alone.
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void someoneElsesHandler(int) {}

// An ignored signal stays ignored and a handler already there stays in
// charge; the signals it took from their default get it back.
TEST(FileRemovedOnSignal, TakesOnlySignalsAtTheirDefaultAndGivesThemBack) {
  const struct sigaction before[] = {actionOf(SIGUSR2), actionOf(SIGHUP), actionOf(SIGTERM)};
  setAction(SIGUSR2, SIG_IGN);
  setAction(SIGHUP, someoneElsesHandler);
  setAction(SIGTERM, SIG_DFL);

  // Naming only copies the path, so the file need not exist.
  ASSERT_TRUE(nameFileToRemoveOnSignal("/nonexistent/named"));
  EXPECT_EQ(actionOf(SIGUSR2).sa_handler, SIG_IGN);
  EXPECT_EQ(actionOf(SIGHUP).sa_handler, someoneElsesHandler);
  const auto taken = actionOf(SIGTERM).sa_handler;
  EXPECT_NE(taken, SIG_DFL);
  EXPECT_NE(taken, SIG_IGN);
  EXPECT_FALSE(nameFileToRemoveOnSignal("/nonexistent/second")) << "one file at a time";
  forgetFileToRemoveOnSignal();
  EXPECT_EQ(actionOf(SIGTERM).sa_handler, SIG_DFL);
  EXPECT_EQ(actionOf(SIGUSR2).sa_handler, SIG_IGN);
  EXPECT_EQ(actionOf(SIGHUP).sa_handler, someoneElsesHandler);

  // PATH_MAX characters and the NUL need one byte more than the buffer has. The first name is
  // forgotten by now, so only the length can cause this refusal.
  EXPECT_FALSE(nameFileToRemoveOnSignal(std::string(PATH_MAX, 'n').c_str())) << "too long to keep";
  EXPECT_EQ(actionOf(SIGTERM).sa_handler, SIG_DFL);

  sigaction(SIGUSR2, &before[0], nullptr);
  sigaction(SIGHUP, &before[1], nullptr);
  sigaction(SIGTERM, &before[2], nullptr);
}

}  // namespace
