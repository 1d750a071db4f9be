#include "base/file_removed_on_signal.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <initializer_list>

namespace {

// A handler reads the name, possibly on another thread than the one that
// set it: the flag is published after the name is complete and withdrawn
// before it changes.
char namedFile[PATH_MAX];
std::atomic<bool> fileNamed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in signal handlers");

// The actions that naming the file replaced, by signal number.
struct sigaction replacedAction[NSIG];
bool replaced[NSIG];

void onEndingSignal(int signal) {
  removeFileNamedForSignals();
  ::signal(signal, SIG_DFL);
  // Delivered, now with its default action, as soon as this handler
  // returns: the program ends with the signal's own status.
  ::raise(signal);
}

void handleIfDefault(int signal) {
  struct sigaction current;
  if (::sigaction(signal, nullptr, &current) != 0) return;
  if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO)) return;
  struct sigaction action {};
  action.sa_handler = onEndingSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (::sigaction(signal, &action, nullptr) != 0) return;
  replacedAction[signal] = current;
  replaced[signal] = true;
}

}  // namespace

void forEachEndingSignal(void (*handle)(int signal)) {
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
                     SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
                     SIGSYS})
    handle(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) handle(signal);
}

bool nameFileToRemoveOnSignal(const char* path) {
  const std::size_t length = std::strlen(path);
  if (fileNamed.load() || length >= sizeof namedFile) return false;
  std::memcpy(namedFile, path, length + 1);
  fileNamed.store(true);
  forEachEndingSignal(handleIfDefault);
  return true;
}

void forgetFileToRemoveOnSignal() {
  fileNamed.store(false);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!replaced[signal]) continue;
    ::sigaction(signal, &replacedAction[signal], nullptr);
    replaced[signal] = false;
  }
}

void removeFileNamedForSignals() {
  if (fileNamed.load()) ::unlink(namedFile);
}
