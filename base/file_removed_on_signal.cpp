#include "base/file_removed_on_signal.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "base/ending_signals.h"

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

void removeFileOnSignalIfDefault(int signal) {
  replaced[signal] = handleIfDefault(signal, onEndingSignal, &replacedAction[signal]);
}

}  // namespace

bool nameFileToRemoveOnSignal(const char* path) {
  const std::size_t length = std::strlen(path);
  if (fileNamed.load() || length >= sizeof namedFile) return false;
  std::memcpy(namedFile, path, length + 1);
  fileNamed.store(true);
  forEachEndingSignal(removeFileOnSignalIfDefault);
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
