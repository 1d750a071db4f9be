#include "editor/text_entry.h"

#include <string>
#include <string_view>

#include "base/cp437.h"
#include "base/shown_value.h"
#include "editor/element_step.h"
#include "editor/function_text.h"
#include "editor/write_element.h"

namespace {

// Keeps what the editor's steps write (their refusal messages) and answers
// every key wait at once.
class MessageRecorder : public Console {
 public:
  void clearScreen() override {}
  void writeText(const char* text) override {
    for (; *text; ++text) writeChar(*text);
  }
  void writeChar(char c) override { appendCp437AsUtf8(static_cast<unsigned char>(c), utf8_); }
  void readWord(char* input) override { input[0] = '\0'; }
  void waitKey() override {}

  const std::string& text() const { return utf8_; }

 private:
  std::string utf8_;
};

// The editor's message as one line: its lines joined by single blanks, and
// the request to press a key dropped, since no key is waited for.
std::string asOneLine(std::string message) {
  const std::string keyRequest = "Premere ENTER";
  for (std::size_t at = message.find(keyRequest); at != std::string::npos;
       at = message.find(keyRequest)) {
    message.erase(at, keyRequest.size());
  }
  std::string line;
  std::size_t start = 0;
  while (start <= message.size()) {
    std::size_t end = message.find('\n', start);
    if (end == std::string::npos) end = message.size();
    std::string part = message.substr(start, end - start);
    const std::size_t first = part.find_first_not_of(" \t");
    const std::size_t last = part.find_last_not_of(" \t");
    if (first != std::string::npos) {
      if (!line.empty()) line += ' ';
      line += part.substr(first, last - first + 1);
    }
    start = end + 1;
  }
  return line;
}

}  // namespace

int enterFunctionText(const char* text, FunctionEntry& entry, std::string& problem) {
  problem.clear();
  clearEntry(entry);
  FunctionElements elements;
  const int split = splitFunctionText(text, elements);
  // The elements before a character that is no element are entered first:
  // the first fault in the text is the one told.
  for (int k = 0; k < elements.count; ++k) {
    MessageRecorder recorder;
    if (enterElement(recorder, entry, elements.code[k]) == kElementKept) continue;
    problem = "colonna " + std::to_string(elements.column[k]) + ", elemento '" +
              functionElementText(elements.code[k]) + "': " + asOneLine(recorder.text());
    return kTextRefused;
  }
  if (split == kTextNoElement) {
    const std::string_view character(text + elements.faultOffset, elements.faultLength);
    problem = "colonna " + std::to_string(elements.faultColumn) + ": '" + shownValue(character) +
              "' non \xC3\xA8 un elemento della funzione";
    return kTextRefused;
  }
  // kTextCut cannot get here: one of its elements finds no room.
  MessageRecorder recorder;
  if (enterElement(recorder, entry, kTermina) == kEntryFinished) return kTextEntered;
  problem = "alla fine del testo: " + asOneLine(recorder.text());
  return kTextRefused;
}
