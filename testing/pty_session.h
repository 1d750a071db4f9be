#pragma once

#include <functional>
#include <string>

// A child process on a pseudo-terminal, for the tests of terminal behaviour:
// the test types into the terminal and reads what the child shows.
class PtySession {
 public:
  // Runs body in a child whose standard input and output are the terminal;
  // the child exits with body's result.
  explicit PtySession(const std::function<int()>& body);
  // Runs the program at path in the same way.
  explicit PtySession(const std::string& path);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void type(const std::string& bytes);
  // Reads what the child shows until its output from position from on
  // contains expected, or timeoutMs passes; true when it was found.
  bool waitFor(const std::string& expected, int timeoutMs = 5000, std::size_t from = 0);
  // Waits for the child to end (reading its output meanwhile) and returns
  // its wait status.
  int wait(int timeoutMs = 5000);
  void signal(int number);

  // Whether the terminal is in its ordinary line mode with echo.
  bool echoAndLineMode() const;
  // Waits until process pid (by default the child) is blocked reading its
  // standard input (the system's read call on descriptor 0, as /proc
  // tells), reading the child's output meanwhile; true when it got there
  // within timeoutMs. A read that blocks is the sign that everything before
  // it, such as taking what was typed ahead, is over.
  bool waitUntilReadingInput(int pid = -1, int timeoutMs = 5000);
  // The terminal's foreground process group (a job a shell started), or -1.
  int foregroundGroup() const;
  const std::string& shown() const { return shown_; }

 private:
  void readAvailable(int timeoutMs);

  int master_ = -1;
  int child_ = -1;
  std::string shown_;
};
