#include "console/terminal_console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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

// Until the key wait has put the terminal in its mode and is blocked reading
// a key: a key typed while it still takes what was typed ahead would count
// as typed ahead (under load that window is long enough to hit).
bool waitForKeyWait(PtySession& session) {
  for (int i = 0; i < 200; ++i) {
    if (!session.echoAndLineMode()) return session.waitUntilReadingInput();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

TEST(TerminalConsole, KeyWaitTakesOnePressWithoutEchoAndRestoresTheMode) {
  PtySession session([] { return keyThenWords(1, 1); });
  ASSERT_TRUE(session.waitFor("A:"));
  ASSERT_TRUE(waitForKeyWait(session));
  session.type("k");
  ASSERT_TRUE(session.waitFor("B:"));
  EXPECT_EQ(session.shown().find('k'), std::string::npos) << session.shown();
  EXPECT_TRUE(session.echoAndLineMode());
  session.type("12\n");
  ASSERT_TRUE(session.waitFor("[12]"));
  EXPECT_EQ(WEXITSTATUS(session.wait()), 0);
}

TEST(TerminalConsole, AKeyThatSendsSeveralBytesIsOnePressAndLeavesNothingBehind) {
  for (const char* key : {"\x1b[A",      // an arrow
                          "\x1b[[A",     // the Linux console's F1
                          "\x1b[[E",     // and its F5
                          "\x1b[15~",    // F5 elsewhere
                          "\x1bOP",      // F1 elsewhere
                          "\xc3\xa9"}) {  // a UTF-8 letter
    PtySession session([] { return keyThenWords(1, 1); });
    ASSERT_TRUE(session.waitFor("A:"));
    ASSERT_TRUE(waitForKeyWait(session));
    session.type(key);
    ASSERT_TRUE(session.waitFor("B:")) << key + 1;
    session.type("5\n");
    EXPECT_TRUE(session.waitFor("[5]")) << key + 1 << ": " << session.shown();
    EXPECT_EQ(WEXITSTATUS(session.wait()), 0);
  }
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
  ASSERT_TRUE(waitForKeyWait(session));
  session.type("k");
  ASSERT_TRUE(session.waitFor("|1>"));
  EXPECT_EQ(WEXITSTATUS(session.wait()), 0);
}

TEST(TerminalConsole, SignalsThatEndTheProgramDuringAKeyWaitRestoreTheMode) {
  // Typed ones come from the terminal itself, the others from kill.
  struct Case {
    int signal;
    const char* typed;
  };
  for (Case c : {Case{SIGINT, "\x03"}, Case{SIGQUIT, "\x1c"}, Case{SIGTERM, nullptr},
                 Case{SIGHUP, nullptr}, Case{SIGUSR1, nullptr}, Case{SIGALRM, nullptr}}) {
    PtySession session([] {
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      return keyThenWords(1, 0);
    });
    ASSERT_TRUE(session.waitFor("A:"));
    ASSERT_TRUE(waitForKeyWait(session));
    if (c.typed != nullptr) {
      session.type(c.typed);
    } else {
      session.signal(c.signal);
    }
    int status = session.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << c.signal;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_TRUE(session.echoAndLineMode()) << c.signal;
  }
}

TEST(TerminalConsole, SignalsIgnoredAtStartStayIgnored) {
  PtySession session([] {
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    return keyThenWords(1, 1);
  });
  ASSERT_TRUE(session.waitFor("A:"));
  ASSERT_TRUE(waitForKeyWait(session));
  session.type("\x03");
  session.signal(SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  session.type("k");
  ASSERT_TRUE(session.waitFor("B:"));
  session.type("\x03");  // in line mode too
  session.type("4\n");
  ASSERT_TRUE(session.waitFor("[4]")) << session.shown();
  int status = session.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The child of a pty session leads a process group that no shell watches,
// so the system drops the stop of Ctrl-Z: the key wait must go on as it was.
// (A stop that happens is driven through a shell in the program's tests.)
TEST(TerminalConsole, ADroppedStopLeavesTheKeyWaitRaw) {
  PtySession session([] { return keyThenWords(1, 1); });
  ASSERT_TRUE(session.waitFor("A:"));
  ASSERT_TRUE(waitForKeyWait(session));
  session.type("\x1a");  // Ctrl-Z
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(waitForKeyWait(session));
  session.type("k");
  ASSERT_TRUE(session.waitFor("B:")) << session.shown();
  EXPECT_EQ(session.shown().find('k'), std::string::npos) << session.shown();
  session.type("6\n");
  EXPECT_TRUE(session.waitFor("[6]"));
}

// Typing during a computation: nothing shows over the report, the key wait
// after it needs a key pressed after it began, a complete line is the next
// word, and the start of a line shows once its word is being typed.
TEST(TerminalConsole, TypingDuringAComputationIsHiddenKeptAndDoesNotEndTheKeyWait) {
  PtySession session([] {
    TerminalConsole console;
    console.beginProgress();
    console.writeText("P:");
    console.flush();
    // The computation lasts until the test has typed its complete line.
    pollfd in{STDIN_FILENO, POLLIN, 0};
    poll(&in, 1, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    console.endProgress();
    console.writeText("R:");
    console.waitKey();
    console.writeText("M:");
    char input[kInputSize];
    for (int i = 0; i < 2; ++i) {
      console.readWord(input);
      console.writeText("[");
      console.writeText(input);
      console.writeText("]");
    }
    console.flush();
    return 0;
  });
  ASSERT_TRUE(session.waitFor("P:"));
  session.type("7\nk");
  ASSERT_TRUE(session.waitFor("R:"));
  EXPECT_EQ(session.shown(), "P:R:");
  ASSERT_TRUE(waitForKeyWait(session));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(session.shown(), "P:R:");
  session.type("q");
  ASSERT_TRUE(session.waitFor("M:[7]k")) << session.shown();
  session.type("2\n");
  ASSERT_TRUE(session.waitFor("[k2]")) << session.shown();
  EXPECT_EQ(WEXITSTATUS(session.wait()), 0);
}

TEST(TerminalConsole, ProgressIsShownOnlyOnATerminalThatTakesControlSequences) {
  struct Case {
    const char* term;  // nullptr: unset
    bool shows;
  };
  for (Case c : {Case{"xterm", true}, Case{"linux", true}, Case{"dumb", false}, Case{"", false},
                 Case{nullptr, false}}) {
    PtySession session([c] {
      if (c.term != nullptr) {
        setenv("TERM", c.term, 1);
      } else {
        unsetenv("TERM");
      }
      TerminalConsole console;
      return console.showsProgress() ? 1 : 0;
    });
    int status = session.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.shows ? 1 : 0) << (c.term ? c.term : "unset");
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
  // The shell's prompt will not be glued to the last text.
  const std::string& shown = session.shown();
  EXPECT_EQ(shown.substr(shown.size() - 5), "[9]\r\n");
}
