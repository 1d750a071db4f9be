#include "testing/random_function.h"

#include <random>

#include "editor/element_step.h"
#include "editor/to_give.h"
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
bool roomForAnotherDraw(int lung, int open, int close) {
  return lung + kLongestElement + 1 + (open - close + 1) <= kTextSize;
}

bool endsInOperator(const char* funz, int lung) { return lung > 0 && isOperator(funz[lung - 1]); }

bool needsOperand(const char* funz, int lung) {
  return lung == 0 || endsInOperator(funz, lung) || funz[lung - 1] == '(';
}

// An 'x' goes in as "(x)" after an operator, where the editor refuses it
// alone, so that x stays as frequent in the texts as the other operands. The
// three characters fit wherever an element of kLongestElement does.
void enterX(Console& console, char* funz, int& lung, int& open, int& close) {
  if (!endsInOperator(funz, lung)) {
    enterElement(console, funz, lung, kX, open, close);
    return;
  }
  for (int code : {kOpen, kX, kClose}) enterElement(console, funz, lung, code, open, close);
}

}  // namespace

int buildFunction(const int* codes, int count, char* funz, int& lung) {
  SilentConsole console;
  blankText(funz);
  lung = 0;
  int open = 0;
  int close = 0;
  for (int k = 0; k < count; ++k) {
    if (codes[k] < kFirstElement || codes[k] > kLastElement) continue;
    if (enterElement(console, funz, lung, codes[k], open, close) == kEntryFinished) return 0;
  }
  return enterElement(console, funz, lung, kTermina, open, close) == kEntryFinished ? 0 : 1;
}

int randomFunction(std::uint64_t seed, char* funz, int& lung) {
  SilentConsole console;
  std::mt19937_64 generator(seed);
  blankText(funz);
  lung = 0;
  int open = 0;
  int close = 0;
  const int target = 1 + static_cast<int>(generator() % kTextSize);
  for (int draw = 0; draw < kMostDraws; ++draw) {
    if (lung >= target || !roomForAnotherDraw(lung, open, close)) break;
    int code = kFirstElement + static_cast<int>(generator() % kLastElement);
    if (code == kX) {
      enterX(console, funz, lung, open, close);
      continue;
    }
    if (enterElement(console, funz, lung, code, open, close) == kEntryFinished) return 0;
  }
  if (needsOperand(funz, lung)) enterX(console, funz, lung, open, close);
  // A ')' after a digit, 'x' or ')' is always accepted while a '(' is open.
  for (int missing = open - close; missing > 0; --missing) {
    enterElement(console, funz, lung, kClose, open, close);
  }
  return enterElement(console, funz, lung, kTermina, open, close) == kEntryFinished ? 0 : 1;
}
