#include "console/terminal_console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/stream_console.h"
#include "console/word_reader.h"

namespace {

// Output waiting for the next flush.
std::string pendingOutput;

void writeAll(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(STDOUT_FILENO, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      // Nobody reads the output any more (a closed pipe): nothing the
      // program could still show would be seen.
      if (errno == EPIPE) std::_Exit(0);
      // Output lost otherwise (a full disk, say) is a fault to tell.
      reportOutputFault(errno);
      std::_Exit(1);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void flushOutput() {
  writeAll(pendingOutput.data(), pendingOutput.size());
  pendingOutput.clear();
}

[[noreturn]] void endOfInput() {
  flushOutput();
  std::exit(0);
}

// Typed input read from standard input and not consumed yet.
class InputBuffer : public ByteSource {
 public:
  int peek() override {
    if (start_ == bytes_.size() && !fill()) return -1;
    return bytes_[start_];
  }
  void advance() override { ++start_; }

  // Reads whatever standard input holds right now without blocking, so that
  // a line typed ahead of a key wait is kept for the following reads.
  void takeWaitingInput() {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    while (::poll(&in, 1, 0) > 0 && (in.revents & POLLIN)) {
      if (!fill()) return;
    }
  }

 private:
  bool fill() {
    if (start_ == bytes_.size()) {
      bytes_.clear();
      start_ = 0;
    }
    unsigned char chunk[65536];
    for (;;) {
      ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      bytes_.insert(bytes_.end(), chunk, chunk + got);
      return true;
    }
  }

  std::vector<unsigned char> bytes_;
  std::size_t start_ = 0;
};

InputBuffer typedInput;

// The terminal mode to put back after a key wait; the signal handler reads it.
termios savedMode;
volatile sig_atomic_t rawModeActive = 0;

void restoreMode() {
  if (rawModeActive) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
    rawModeActive = 0;
  }
}

// A signal that ends the program during a key wait must not leave the
// terminal without echo: put the mode back, then die of the same signal.
void onTerminatingSignal(int signal) {
  restoreMode();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onTerminatingSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

// One byte of the key press; -1 when the terminal's input has ended. With
// a timeout in milliseconds, -2 when nothing came in time.
int readKeyByte(int timeoutMs) {
  if (timeoutMs >= 0) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    int ready;
    do ready = ::poll(&in, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready == 0) return -2;
  }
  unsigned char byte;
  for (;;) {
    ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1 ? byte : -1;
  }
}

// Bytes that a single key sends after its first one arrive together; a
// person cannot type the next key within this time.
constexpr int kSequenceGapMs = 30;

// Consumes the rest of a key that sends several bytes: an escape sequence
// (arrows, function keys, Alt with a key) or a UTF-8 character.
void consumeRestOfKey(int first) {
  if (first == 0x1B) {
    int next = readKeyByte(kSequenceGapMs);
    if (next == '[') {  // CSI: parameters and intermediates, then a final byte
      for (int b = readKeyByte(kSequenceGapMs); b >= 0; b = readKeyByte(kSequenceGapMs)) {
        if (b >= 0x40 && b <= 0x7E) break;
      }
    } else if (next == 'O') {  // SS3: one more byte
      readKeyByte(kSequenceGapMs);
    }
    return;
  }
  int continuation = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
  for (int i = 0; i < continuation; ++i) {
    if (readKeyByte(kSequenceGapMs) < 0) return;
  }
}

}  // namespace

TerminalConsole::TerminalConsole()
    : inputIsTerminal_(::isatty(STDIN_FILENO) == 1),
      outputIsTerminal_(::isatty(STDOUT_FILENO) == 1) {
  ::signal(SIGPIPE, SIG_IGN);  // a closed output pipe is handled in writeAll
  if (inputIsTerminal_) installSignalHandlers();
}

TerminalConsole::~TerminalConsole() { flushOutput(); }

void TerminalConsole::flush() { flushOutput(); }

void TerminalConsole::clearScreen() {
  flushOutput();
  writeAll("\x1b[H\x1b[2J", 7);
}

void TerminalConsole::writeText(const char* text) {
  for (; *text; ++text) appendCp437AsUtf8(static_cast<unsigned char>(*text), pendingOutput);
}

void TerminalConsole::writeChar(char c) {
  appendCp437AsUtf8(static_cast<unsigned char>(c), pendingOutput);
}

void TerminalConsole::readWord(char* input) {
  flushOutput();
  if (!readWordFrom(typedInput, input)) endOfInput();
}

void TerminalConsole::waitKey() {
  flushOutput();
  if (!inputIsTerminal_) return;

  typedInput.takeWaitingInput();
  termios raw;
  if (::tcgetattr(STDIN_FILENO, &savedMode) != 0) return;
  raw = savedMode;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  rawModeActive = 1;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);

  int first = readKeyByte(-1);
  if (first >= 0) consumeRestOfKey(first);
  restoreMode();
  if (first < 0) endOfInput();
}

bool TerminalConsole::showsProgress() const { return outputIsTerminal_; }

void TerminalConsole::showProgress(int percent) {
  if (!outputIsTerminal_) return;
  // The cursor position before the first progress text is saved, so every
  // update, and the final erasure, starts from it.
  pendingOutput += progressShown_ ? "\x1b" "8\x1b[J" : "\x1b" "7";
  progressShown_ = true;
  pendingOutput += "\n\n  Calcolo in corso: ";
  pendingOutput += std::to_string(percent);
  pendingOutput += "%";
  flushOutput();
}

void TerminalConsole::endProgress() {
  if (!progressShown_) return;
  pendingOutput += "\x1b" "8\x1b[J";
  progressShown_ = false;
  flushOutput();
}
