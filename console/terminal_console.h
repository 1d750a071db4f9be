#pragma once

#include "console/console.h"

// The real console: standard input and output of the process.
//
// - Output is UTF-8 (code page 437 is translated) and buffered; it is flushed
//   before every read, every key wait and every clear.
// - Clearing writes ESC[H ESC[2J, to a terminal and to a pipe alike.
// - A key wait on a terminal reads one key press raw and without echo (a key
//   that sends several bytes, such as an arrow or a function key, is one
//   press). What was typed before the wait began is kept for the following
//   reads and does not end the wait; the start of a line typed while typing
//   was hidden is shown when the word it begins is read. When standard input
//   is not a terminal a key wait returns at once.
// - The terminal's mode is put back whenever the program stops or ends (see
//   terminal_mode.h).
// - Descriptors that are non-blocking or interrupted are waited out.
// - End of input at any read or key wait ends the program with status 0. A
//   closed output pipe ends it by SIGPIPE, or, where SIGPIPE was ignored when
//   it started, with one line on standard error and status 1, as any other
//   read or write error does.
// - On a terminal the program ends with the cursor at the start of a line.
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

  // A progress line is shown only when standard output is a terminal that
  // can take its control sequences (TERM is set and not "dumb"), and only
  // while the program is in the terminal's foreground. During the
  // computation typing is not echoed; what is typed is kept for later.
  void beginProgress() override;
  bool showsProgress() const override;
  void showProgress(int percent) override;
  void endProgress() override;

  // Writes what is pending to standard output.
  void flush();

 private:
  bool inputIsTerminal_;
  bool progressPossible_;
  bool progressShown_ = false;
  int continuedWhenShown_ = 0;  // timesContinued() when the line was first shown
  int continuedWhenDrawn_ = 0;  // and when it was drawn last
};
