/*
 * Forks a child that runs the given work, sends it a signal once it reports ready, and returns how
 * it ended. One pipe carries the ready byte; the other only keeps the child waiting.
 */
#include "testing/signalled_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Waits for a byte on fd; false at the end of the pipe.
bool readByte(int fd) {
  char byte;
  ssize_t got;
  do got = read(fd, &byte, 1);
  while (got < 0 && errno == EINTR);
  return got == 1;
}

[[noreturn]] void runChild(int signal, int toParent, int fromParent,
                           const std::function<void(const std::function<void()>&)>& work) {
  // Handlers and the signal mask survive fork, so both are reset for the signal to have its
  // default effect.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  sigprocmask(SIG_UNBLOCK, &one, nullptr);
  work([&] {
    if (write(toParent, "r", 1) != 1) _exit(3);
    // The parent never writes: this waits until the signal arrives.
    readByte(fromParent);
    _exit(2);
  });
  _exit(0);
}

}  // namespace

ChildEnd endChildBySignal(int signal, const std::function<void(const std::function<void()>& ready)>& work) {
  int ready[2], hold[2];
  if (pipe(ready) != 0) return {};
  if (pipe(hold) != 0) {
    close(ready[0]);
    close(ready[1]);
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    close(hold[1]);
    runChild(signal, ready[1], hold[0], work);
  }
  // With the parent's copy closed, a child that ends without reporting ready gives end of file
  // here, and no signal is sent.
  close(ready[1]);
  close(hold[0]);
  if (child > 0 && readByte(ready[0])) kill(child, signal);
  int status = 0;
  ChildEnd end;
  if (child > 0 && waitpid(child, &status, 0) == child) {
    end.signalled = WIFSIGNALED(status);
    end.signal = end.signalled ? WTERMSIG(status) : 0;
    end.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(ready[0]);
  // Closed only after waitpid: an earlier close would end the child's read and let it exit with 2.
  close(hold[1]);
  return end;
}
