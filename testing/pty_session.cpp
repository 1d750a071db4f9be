/*
 * Forks a child onto a new pseudo-terminal and drives it from the master end. Output is gathered
 * in shown_ by readAvailable, which the waiting calls run between their checks, so a child that
 * prints a lot does not stall on a full terminal meanwhile. Once wait has reaped the child, child_
 * is -1 and the destructor no longer kills or waits.
 */
#include "testing/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

int millisecondsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count());
}

}  // namespace

PtySession::PtySession(const std::function<int()>& body) {
  child_ = forkpty(&master_, nullptr, nullptr, nullptr);
  // _Exit skips the exit handlers and stdio buffers that the child inherited from the test
  // process.
  if (child_ == 0) std::_Exit(body());
}

PtySession::PtySession(const std::string& path) {
  child_ = forkpty(&master_, nullptr, nullptr, nullptr);
  if (child_ == 0) {
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; 127 is the shell's status for a command not found.
    std::_Exit(127);
  }
}

PtySession::~PtySession() {
  if (child_ > 0) {
    // SIGKILL cannot be caught, so the waitpid below, which has no time limit, gets its child.
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtySession::type(const std::string& bytes) {
  ssize_t written = write(master_, bytes.data(), bytes.size());
  (void)written;
}

void PtySession::readAvailable(int timeoutMs) {
  pollfd out{master_, POLLIN, 0};
  if (poll(&out, 1, timeoutMs) <= 0) return;
  char chunk[4096];
  ssize_t got = read(master_, chunk, sizeof chunk);
  if (got > 0) shown_.append(chunk, static_cast<std::size_t>(got));
}

bool PtySession::waitFor(const std::string& expected, int timeoutMs, std::size_t from) {
  auto start = std::chrono::steady_clock::now();
  // Searches the gathered text again after each read, so an expected text split between two reads
  // is still found.
  while (shown_.find(expected, from) == std::string::npos) {
    int left = timeoutMs - millisecondsSince(start);
    if (left <= 0) return false;
    // With 30 ms left it polls for 30, not 50, to keep to the deadline.
    readAvailable(left < 50 ? left : 50);
  }
  return true;
}

int PtySession::wait(int timeoutMs) {
  auto start = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) {
      child_ = -1;
      // Picks up, without waiting, output written just before the child ended.
      readAvailable(0);
      return status;
    }
    if (millisecondsSince(start) > timeoutMs) return -1;
    readAvailable(20);
  }
}

void PtySession::signal(int number) { kill(child_, number); }

bool PtySession::echoAndLineMode() const {
  termios mode;
  if (tcgetattr(master_, &mode) != 0) return false;
  return (mode.c_lflag & ECHO) && (mode.c_lflag & ICANON);
}

bool PtySession::waitUntilReadingInput(int pid, int timeoutMs) {
  const std::string path = "/proc/" + std::to_string(pid < 0 ? child_ : pid) + "/syscall";
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream file(path);
    if (!file) {
      // No such file where the system does not tell: a pause instead.
      readAvailable(100);
      return true;
    }
    std::string number, descriptor;
    // "0 0x0 ...": read (system call 0 on x86-64) from descriptor 0.
    if (file >> number >> descriptor && number == "0" && descriptor == "0x0") return true;
    readAvailable(5);
  }
  return false;
}

int PtySession::foregroundGroup() const { return tcgetpgrp(master_); }
