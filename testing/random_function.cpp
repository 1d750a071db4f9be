#include "testing/random_function.h"

#include <random>

#include "editor/element_step.h"
#include "editor/write_element.h"
#include "evaluator/text.h"

namespace {

// Records nothing, reads an empty word, answers every key wait at once.
class SilentConsole : public Console {
 public:
  void clearScreen() override {}
  void writeText(const char*) override {}
  void writeChar(char) override {}
  void readWord(char* input) override { input[0] = '\0'; }
  void waitKey() override {}
};

constexpr int kX = 11;
constexpr int kOpen = 21;
constexpr int kClose = 22;
constexpr int kLongestElement = 4;  // "sen(", "cos(", "tan(", "rad("
constexpr int kMostDraws = 400;

// An element drawn now could add kLongestElement characters and one more open
// parenthesis; closing afterwards takes an 'x' and a ')' for each one open.
bool roomForAnotherDraw(int length, int open, int close) {
  return length + kLongestElement + 1 + (open - close + 1) <= kTextSize;
}

bool endsInOperator(const char* text, int length) {
  return length > 0 && isOperator(text[length - 1]);
}

bool needsOperand(const char* text, int length) {
  return length == 0 || endsInOperator(text, length) || text[length - 1] == '(';
}

// An 'x' goes in as "(x)" after an operator, where the editor refuses it
// alone, so that x stays as frequent in the texts as the other operands. The
// three characters fit wherever an element of kLongestElement does.
void enterX(Console& console, char* text, int& length, int& open, int& close) {
  if (!endsInOperator(text, length)) {
    enterElement(console, text, length, kX, open, close);
    return;
  }
  for (int code : {kOpen, kX, kClose}) enterElement(console, text, length, code, open, close);
}

}  // namespace

int buildFunction(const int* codes, int count, char* text, int& length) {
  SilentConsole console;
  blankText(text);
  length = 0;
  int open = 0;
  int close = 0;
  for (int k = 0; k < count; ++k) {
    if (codes[k] < kFirstElement || codes[k] > kLastElement) continue;
    if (enterElement(console, text, length, codes[k], open, close) == kEntryFinished) return 0;
  }
  return enterElement(console, text, length, kTermina, open, close) == kEntryFinished ? 0 : 1;
}

int randomFunction(std::uint64_t seed, char* text, int& length) {
  SilentConsole console;
  std::mt19937_64 generator(seed);
  blankText(text);
  length = 0;
  int open = 0;
  int close = 0;
  const int target = 1 + static_cast<int>(generator() % kTextSize);
  for (int draw = 0; draw < kMostDraws; ++draw) {
    if (length >= target || !roomForAnotherDraw(length, open, close)) break;
    int code = kFirstElement + static_cast<int>(generator() % kLastElement);
    if (code == kX) {
      enterX(console, text, length, open, close);
      continue;
    }
    if (enterElement(console, text, length, code, open, close) == kEntryFinished) return 0;
  }
  if (needsOperand(text, length)) enterX(console, text, length, open, close);
  // A ')' after a digit, 'x' or ')' is always accepted while a '(' is open.
  for (int missing = open - close; missing > 0; --missing) {
    enterElement(console, text, length, kClose, open, close);
  }
  return enterElement(console, text, length, kTermina, open, close) == kEntryFinished ? 0 : 1;
}
