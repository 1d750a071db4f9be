#include "console/terminal_console.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "console/io_fault.h"
#include "console/terminal_mode.h"
#include "console/word_reader.h"

namespace {

// Output waiting for the next flush.
std::string pendingOutput;
// The column the written text has left the cursor at; 0 at the start of a
// line. The progress line comes back to it, and the program's end starts a
// fresh line from it.
int outputColumn = 0;
bool outputIsTerminal = false;

// Puts the user's terminal mode back and ends the program with status.
[[noreturn]] void leave(int status) {
  setInputMode(InputMode::kLine);
  std::_Exit(status);
}

// Tells the fault on standard error and ends with status 1: a failure is
// never reported as success. On the terminal the text shows, the message
// starts a line of its own.
[[noreturn]] void failOn(void (*report)(int), int error) {
  if (outputIsTerminal && outputColumn != 0 && ::isatty(STDERR_FILENO) == 1) {
    ssize_t written = ::write(STDERR_FILENO, "\n", 1);
    (void)written;
  }
  report(error);
  leave(1);
}

// A non-blocking descriptor that cannot go on yet: wait until it can.
void waitUntilReady(int fd, short events) {
  pollfd ready{fd, events, 0};
  while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

void writeAll(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(STDOUT_FILENO, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        waitUntilReady(STDOUT_FILENO, POLLOUT);
        continue;
      }
      // A closed pipe comes here only where SIGPIPE was ignored when the
      // program started; at its default the signal ends the program, as it
      // ends a filter.
      failOn(reportOutputFault, errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void flushOutput() {
  writeAll(pendingOutput.data(), pendingOutput.size());
  pendingOutput.clear();
}

void appendText(unsigned char c) {
  appendCp437AsUtf8(c, pendingOutput);
  if (c == '\n' || c == '\r') {
    outputColumn = 0;
  } else if (c == '\t') {
    outputColumn = (outputColumn / 8 + 1) * 8;
  } else {
    ++outputColumn;
  }
}

// Writes what is pending and, on a terminal, ends the last line, so that
// whatever comes after the program starts on a line of its own.
void finishOutput() {
  if (outputIsTerminal && outputColumn != 0) pendingOutput += '\n';
  outputColumn = 0;
  flushOutput();
}

// Shows bytes the user typed that the terminal did not show, as they were
// typed.
void showTypedBytes(const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    pendingOutput += static_cast<char>(bytes[i]);
    if ((bytes[i] & 0xC0) != 0x80) ++outputColumn;  // a UTF-8 character's first byte
  }
  flushOutput();
}

[[noreturn]] void endOfInput() {
  finishOutput();
  leave(0);
}

// Typed input read from standard input and not consumed yet.
class InputBuffer : public ByteSource {
 public:
  int peek() override {
    if (start_ == bytes_.size()) {
      showUnseenWordStart();
      if (!fill()) return -1;
    }
    return bytes_[start_];
  }
  void advance() override { ++start_; }

  // Reads whatever standard input holds right now without blocking, so that
  // what was typed ahead of a key wait is kept for the following reads.
  void takeWaitingInput() {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    while (!ended_ && ::poll(&in, 1, 0) > 0 && (in.revents & (POLLIN | POLLHUP))) {
      if (!fill()) return;
    }
  }
  // Whether the input has ended (on a terminal: Ctrl-D on an empty line).
  bool ended() const { return ended_; }
  std::size_t size() const { return bytes_.size(); }

  // A key wait has taken what was typed ahead of it from position from on.
  // The terminal did not show it (typing was hidden during a computation,
  // or the start of a line became readable when the key wait left line
  // mode). Complete lines serve the next reads as they are; the start of a
  // line not yet ended is shown once the line's word is being typed.
  void holdUnseen(std::size_t from) {
    std::size_t lineStart = bytes_.size();
    while (lineStart > from && bytes_[lineStart - 1] != '\n') --lineStart;
    if (lineStart < bytes_.size() && lineStart < unseenFrom_) unseenFrom_ = lineStart;
  }

 private:
  // All input held is consumed and the next byte must be waited for: the
  // part of the word being read that the user has not seen is shown, so
  // that the line being typed shows everything the word will hold.
  void showUnseenWordStart() {
    if (unseenFrom_ >= bytes_.size()) return;
    std::size_t wordStart = bytes_.size();
    while (wordStart > unseenFrom_ && !isWordSpace(bytes_[wordStart - 1])) --wordStart;
    showTypedBytes(bytes_.data() + wordStart, bytes_.size() - wordStart);
    unseenFrom_ = kNothingUnseen;
  }

  bool fill() {
    if (start_ == bytes_.size()) {
      bytes_.clear();
      start_ = 0;
      unseenFrom_ = kNothingUnseen;
    }
    unsigned char chunk[65536];
    while (!ended_) {
      ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (got > 0) {
        bytes_.insert(bytes_.end(), chunk, chunk + got);
        return true;
      }
      if (got == 0) {
        ended_ = true;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        waitUntilReady(STDIN_FILENO, POLLIN);
      } else if (errno != EINTR) {
        failOn(reportInputFault, errno);
      }
    }
    return false;
  }

  static constexpr std::size_t kNothingUnseen = static_cast<std::size_t>(-1);

  std::vector<unsigned char> bytes_;
  std::size_t start_ = 0;
  bool ended_ = false;
  std::size_t unseenFrom_ = kNothingUnseen;
};

InputBuffer typedInput;

// One byte of the key press; -1 when the terminal's input has ended. With
// a timeout in milliseconds, -2 when nothing came in time.
int readKeyByte(int timeoutMs) {
  for (;;) {
    if (timeoutMs >= 0) {
      pollfd in{STDIN_FILENO, POLLIN, 0};
      int ready = ::poll(&in, 1, timeoutMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) return -2;
    }
    unsigned char byte;
    ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return byte;
    if (got == 0) return -1;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      waitUntilReady(STDIN_FILENO, POLLIN);
    } else if (errno != EINTR) {
      failOn(reportInputFault, errno);
    }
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
    if (next == '[') {
      int b = readKeyByte(kSequenceGapMs);
      if (b == '[') {  // the Linux console's F1 to F5: ESC [ [ and a letter
        readKeyByte(kSequenceGapMs);
        return;
      }
      // CSI: parameters and intermediates, then a final byte
      for (; b >= 0; b = readKeyByte(kSequenceGapMs)) {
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

bool terminalTakesControlSequences() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

TerminalConsole::TerminalConsole() : inputIsTerminal_(::isatty(STDIN_FILENO) == 1) {
  outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  progressPossible_ = outputIsTerminal && terminalTakesControlSequences();
  if (inputIsTerminal_) installTerminalSignalHandlers();
}

TerminalConsole::~TerminalConsole() { finishOutput(); }

void TerminalConsole::flush() { flushOutput(); }

void TerminalConsole::clearScreen() {
  flushOutput();
  writeAll("\x1b[H\x1b[2J", 7);
  outputColumn = 0;
}

void TerminalConsole::writeText(const char* text) {
  for (; *text; ++text) appendText(static_cast<unsigned char>(*text));
}

void TerminalConsole::writeChar(char c) { appendText(static_cast<unsigned char>(c)); }

void TerminalConsole::readWord(char* input) {
  flushOutput();
  if (!readWordFrom(typedInput, input)) endOfInput();
}

void TerminalConsole::waitKey() {
  flushOutput();
  if (!inputIsTerminal_) return;

  // Whole lines typed before the wait (during a computation, say) are taken
  // in line mode; in key mode the start of a line not yet ended becomes
  // readable, and is taken too. Neither ends the wait: only a key pressed
  // after it began does.
  const std::size_t heldBefore = typedInput.size();
  typedInput.takeWaitingInput();
  if (typedInput.ended()) endOfInput();
  setInputMode(InputMode::kKey);
  typedInput.takeWaitingInput();
  typedInput.holdUnseen(heldBefore);

  int first = readKeyByte(-1);
  if (first >= 0) consumeRestOfKey(first);
  setInputMode(InputMode::kLine);
  if (first < 0) endOfInput();
}

void TerminalConsole::beginProgress() {
  if (inputIsTerminal_) setInputMode(InputMode::kQuiet);
}

bool TerminalConsole::showsProgress() const { return progressPossible_; }

// The progress line stands two lines below the text, where the results
// will begin, and is redrawn in place: carriage return, the text, erase to
// the end of the line. Moves relative to the cursor stay right when the
// screen scrolls. A stop erases the line (terminal_mode.h); after it the
// line is drawn again wherever the shell has left the cursor.
void TerminalConsole::showProgress(int percent) {
  if (!progressPossible_ || !inForeground(STDOUT_FILENO)) return;
  if (inputIsTerminal_) setInputMode(InputMode::kQuiet);
  if (!progressShown_) {
    pendingOutput += "\n\n";
    progressShown_ = true;
    continuedWhenShown_ = timesContinued();
    setEraseLineOnSignal(true);
  }
  pendingOutput += "\r  Calcolo in corso: ";
  pendingOutput += std::to_string(percent);
  pendingOutput += "%\x1b[K";
  continuedWhenDrawn_ = timesContinued();
  flushOutput();
}

void TerminalConsole::endProgress() {
  if (progressShown_) {
    setEraseLineOnSignal(false);
    if (timesContinued() == continuedWhenShown_) {
      // Back to the end of the text, two lines up.
      pendingOutput += "\r\x1b[K\x1b[2A";
      if (outputColumn > 0) pendingOutput += "\x1b[" + std::to_string(outputColumn) + "C";
    } else {
      // A stop let the shell write in between: the text is no longer two
      // lines up, and what follows starts on the current line. The line is
      // erased only when it was drawn again after the stop (which erased
      // it), so nothing of the shell's is wiped.
      if (timesContinued() == continuedWhenDrawn_ && inForeground(STDOUT_FILENO))
        pendingOutput += "\r\x1b[K";
      outputColumn = 0;
    }
    progressShown_ = false;
    flushOutput();
  }
  if (inputIsTerminal_) setInputMode(InputMode::kLine);
}
