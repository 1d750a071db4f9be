/*
 * Lists the signals that end a program and installs a handler on one only after reading its
 * current action.
 */
#include "base/ending_signals.h"

#include <initializer_list>

void forEachEndingSignal(void (*handle)(int signal)) {
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
                     SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
                     SIGSYS})
    handle(signal);
  // In glibc SIGRTMIN is a call, not a constant, so the real-time range is walked at run time.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) handle(signal);
}

bool handleIfDefault(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction current;
  if (::sigaction(signal, nullptr, &current) != 0) return false;
  // The two handler fields may share storage, so the flag is tested too.
  if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO)) return false;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (::sigaction(signal, &action, nullptr) != 0) return false;
  if (previous != nullptr) *previous = current;
  return true;
}
