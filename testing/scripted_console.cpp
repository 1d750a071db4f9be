/*
 * Plays a typed script to the code under test and records what it writes as UTF-8, with clears and
 * key waits marked in the same string. Running out of words or keys throws ScriptEnded.
 */
#include "testing/scripted_console.h"

#include "base/cp437.h"
#include "console/word_reader.h"

namespace {

class StringSource : public ByteSource {
 public:
  // The position is held by reference, so each readWord goes on where the last one stopped.
  StringSource(const std::string& text, std::size_t& position)
      : text_(text), position_(position) {}
  int peek() override {
    // The cast keeps a byte such as 0xFF apart from the -1 that means the end.
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : -1;
  }
  void advance() override { ++position_; }

 private:
  const std::string& text_;
  std::size_t& position_;
};

}  // namespace

ScriptedConsole::ScriptedConsole(std::string typed, long keyPresses)
    : typed_(std::move(typed)), keysLeft_(keyPresses) {}

void ScriptedConsole::clearScreen() {
  ++clears_;
  output_ += kClearMark;
}

void ScriptedConsole::writeText(const char* text) {
  for (; *text; ++text) appendCp437AsUtf8(static_cast<unsigned char>(*text), output_);
}

void ScriptedConsole::writeChar(char c) {
  appendCp437AsUtf8(static_cast<unsigned char>(c), output_);
}

void ScriptedConsole::readWord(char* input) {
  StringSource source(typed_, position_);
  if (!readWordFrom(source, input)) throw ScriptEnded{};
  ++wordsRead_;
}

void ScriptedConsole::waitKey() {
  // A negative count passes both tests and never runs down.
  if (keysLeft_ == 0) throw ScriptEnded{};
  if (keysLeft_ > 0) --keysLeft_;
  ++keyWaits_;
  output_ += kKeyMark;
}

std::string ScriptedConsole::screen() const {
  std::size_t last = output_.rfind(kClearMark);
  if (last == std::string::npos) return output_;
  return output_.substr(last + std::char_traits<char>::length(kClearMark));
}
