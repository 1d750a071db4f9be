#include "console/terminal_mode.h"

#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "base/ending_signals.h"
#include "base/file_removed_on_signal.h"

namespace {

// The signal handlers read all of this, so it is set up before a mode other
// than the user's is applied, and only plain values change afterwards.
termios userMode;
termios keyMode;
termios quietMode;
volatile sig_atomic_t wantedMode = static_cast<int>(InputMode::kLine);
volatile sig_atomic_t appliedMode = static_cast<int>(InputMode::kLine);
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t eraseLineOnSignal = 0;

const termios& termiosFor(int mode) {
  return mode == static_cast<int>(InputMode::kKey) ? keyMode : quietMode;
}

// Setting the mode from the background would stop the process (SIGTTOU)
// unless that signal is blocked; putting the user's mode back must never stop
// it, or a job killed while stopped would stop again instead of ending.
// Safe in a signal handler.
void applyWithoutStopping(const termios& mode) {
  sigset_t ttou;
  sigset_t before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &before);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Safe in a signal handler.
void restoreUserMode() {
  if (appliedMode == static_cast<int>(InputMode::kLine)) return;
  applyWithoutStopping(userMode);
  appliedMode = static_cast<int>(InputMode::kLine);
}

// The progress line, when one is shown, gives way to a clean line: the
// shell writes how the program ended from there. Safe in a signal handler.
void eraseProgressLine() {
  if (!eraseLineOnSignal || !inForeground(STDOUT_FILENO)) return;
  ssize_t written = ::write(STDOUT_FILENO, "\r\x1b[K", 4);
  (void)written;
}

void onEndingSignal(int signal) {
  // A half-written picture's temporary file goes first, before the writes
  // to the terminal, which may wait.
  removeFileNamedForSignals();
  eraseProgressLine();
  restoreUserMode();
  ::signal(signal, SIG_DFL);
  // Delivered, now with its default action, as soon as this handler returns:
  // the program ends with the signal's own status.
  ::raise(signal);
}

// The user's mode, and the program's modes made from it. Taken whenever
// the program leaves the user's mode in the foreground: it may have changed
// while the program was stopped. Safe in a signal handler.
bool takeUserMode() {
  if (::tcgetattr(STDIN_FILENO, &userMode) != 0) return false;
  keyMode = userMode;
  keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keyMode.c_cc[VMIN] = 1;
  keyMode.c_cc[VTIME] = 0;
  quietMode = userMode;
  quietMode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  return true;
}

// Applies the wanted mode; the caller knows the process is in the
// foreground. Safe in a signal handler.
void applyWantedMode() {
  int mode = wantedMode;
  if (appliedMode == static_cast<int>(InputMode::kLine) && !takeUserMode()) return;
  appliedMode = mode;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &termiosFor(mode));
}

// Applies the wanted mode again when it is not in force and the process is
// in the foreground. Safe in a signal handler.
void reapplyWantedMode() {
  if (wantedMode != static_cast<int>(InputMode::kLine) && appliedMode != wantedMode &&
      inForeground(STDIN_FILENO))
    applyWantedMode();
}

void onStopSignal(int signal) {
  int savedErrno = errno;
  eraseProgressLine();
  restoreUserMode();
  struct sigaction ours;
  ::sigaction(signal, nullptr, &ours);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal);
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);  // stops here until continued
  ::sigaction(signal, &ours, nullptr);
  // The continue handler has applied the mode again, unless the stop never
  // happened: the system drops a stop signal to a process group that no
  // shell watches (the program run directly in a terminal window, say), and
  // the key wait must not go on in line mode then.
  reapplyWantedMode();
  errno = savedErrno;
}

void onContinue(int) {
  int savedErrno = errno;
  continued = continued + 1;
  reapplyWantedMode();
  errno = savedErrno;
}

}  // namespace

void installTerminalSignalHandlers() {
  forEachEndingSignal([](int signal) { handleIfDefault(signal, onEndingSignal); });
  handleIfDefault(SIGTSTP, onStopSignal);
  handleIfDefault(SIGCONT, onContinue);
}

void setInputMode(InputMode mode) {
  const int wanted = static_cast<int>(mode);
  wantedMode = wanted;
  if (mode == InputMode::kLine) {
    restoreUserMode();
    return;
  }
  if (appliedMode == wanted) return;
  if (!inForeground(STDIN_FILENO)) {
    // Quiet mode only hides typing: it waits until a continue in the
    // foreground applies it. A key wait needs the terminal: this call stops
    // the process (SIGTTOU) until it is in the foreground, where the
    // continue handler applies the mode.
    if (mode == InputMode::kQuiet) return;
    ::tcdrain(STDIN_FILENO);
    if (appliedMode == wanted) return;
  }
  applyWantedMode();
}

bool inForeground(int fd) {
  pid_t foreground = ::tcgetpgrp(fd);
  return foreground != -1 && foreground == ::getpgrp();
}

int timesContinued() { return continued; }

void setEraseLineOnSignal(bool on) { eraseLineOnSignal = on ? 1 : 0; }
