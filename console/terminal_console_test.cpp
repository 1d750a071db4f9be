#include "console/terminal_console.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "testing/pty_session.h"

namespace {

// The child's side: waits for keys and echoes the words it reads in brackets.
int keyThenWords(int keyWaits, int words) {
  TerminalConsole console;
  console.writeText("A:");
  for (int i = 0; i < keyWaits; ++i) console.waitKey();
  console.writeText("B:");
  char input[kInputSize];
  for (int i = 0; i < words; ++i) {
    console.readWord(input);
    console.writeText("[");
    console.writeText(input);
    console.writeText("]");
  }
  console.flush();
  return 0;
}

// The terminal leaves line mode once the child waits for a key.
bool waitForRawMode(PtySession& session) {
  for (int i = 0; i < 200; ++i) {
    if (!session.echoAndLineMode()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

TEST(TerminalConsole, KeyWaitTakesOnePressWithoutEchoAndRestoresTheMode) {
  PtySession session([] { return keyThenWords(1, 1); });
  ASSERT_TRUE(session.waitFor("A:"));
  ASSERT_TRUE(waitForRawMode(session));
  session.type("k");
  ASSERT_TRUE(session.waitFor("B:"));
  EXPECT_EQ(session.shown().find('k'), std::string::npos) << session.shown();
  EXPECT_TRUE(session.echoAndLineMode());
  session.type("12\n");
  ASSERT_TRUE(session.waitFor("[12]"));
  EXPECT_EQ(WEXITSTATUS(session.wait()), 0);
}

TEST(TerminalConsole, AnArrowKeyIsOnePressAndLeavesNothingBehind) {
  PtySession session([] { return keyThenWords(1, 1); });
  ASSERT_TRUE(session.waitFor("A:"));
  ASSERT_TRUE(waitForRawMode(session));
  session.type("\x1b[A");
  ASSERT_TRUE(session.waitFor("B:"));
  session.type("5\n");
  ASSERT_TRUE(session.waitFor("[5]"));
  EXPECT_EQ(WEXITSTATUS(session.wait()), 0);
}

TEST(TerminalConsole, AWordTypedAheadOfAKeyWaitIsKept) {
  PtySession session([] {
    TerminalConsole console;
    char input[kInputSize];
    console.readWord(input);
    console.writeText("<");
    console.writeText(input);
    console.waitKey();
    console.readWord(input);
    console.writeText("|");
    console.writeText(input);
    console.writeText(">");
    console.flush();
    return 0;
  });
  session.type("7 1\n");
  ASSERT_TRUE(session.waitFor("<7"));
  ASSERT_TRUE(waitForRawMode(session));
  session.type("k");
  ASSERT_TRUE(session.waitFor("|1>"));
  EXPECT_EQ(WEXITSTATUS(session.wait()), 0);
}

TEST(TerminalConsole, SignalsDuringAKeyWaitRestoreTheMode) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    PtySession session([] { return keyThenWords(1, 0); });
    ASSERT_TRUE(session.waitFor("A:"));
    ASSERT_TRUE(waitForRawMode(session));
    if (signal == SIGINT) {
      session.type("\x03");  // Ctrl-C: the terminal sends the signal
    } else {
      session.signal(signal);
    }
    int status = session.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(session.echoAndLineMode()) << signal;
  }
}

TEST(TerminalConsole, EndOfInputEndsTheProgramWithStatusZero) {
  PtySession session([] {
    keyThenWords(0, 2);
    return 3;  // not reached: the second read finds the input ended
  });
  ASSERT_TRUE(session.waitFor("B:"));
  session.type("9\n");
  ASSERT_TRUE(session.waitFor("[9]"));
  session.type("\x04");  // Ctrl-D on an empty line
  int status = session.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
