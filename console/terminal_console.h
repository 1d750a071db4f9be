#pragma once

#include "console/console.h"

// The real console: standard input and output of the process.
//
// - Output is UTF-8 (code page 437 is translated) and buffered; it is flushed
//   before every read, every key wait and every clear.
// - Clearing writes ESC[H ESC[2J, to a terminal and to a pipe alike.
// - A key wait on a terminal reads one key press raw and without echo (a key
//   that sends several bytes, such as an arrow, is one press) and restores the
//   terminal mode afterwards, also when SIGINT, SIGTERM or SIGHUP arrive while
//   it waits. When standard input is not a terminal a key wait returns at once.
// - End of input at any read or key wait ends the program with status 0.
// - A closed output pipe ends it quietly with status 0; any other failed
//   write is told on standard error and ends it with status 1.
class TerminalConsole : public Console {
 public:
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void clearScreen() override;
  void writeText(const char* text) override;
  void writeChar(char c) override;
  void readWord(char* input) override;
  void waitKey() override;

  // A progress line is shown only when standard output is a terminal.
  bool showsProgress() const override;
  void showProgress(int percent) override;
  void endProgress() override;

  // Writes what is pending to standard output.
  void flush();

 private:
  bool inputIsTerminal_;
  bool outputIsTerminal_;
  bool progressShown_ = false;
};
