#include "editor/write_element.h"

#include <cstring>

#include "evaluator/text.h"

namespace {

// What each element code writes; Termina (24) writes nothing.
const char* const kElementText[kLastElement + 1] = {
    "",                                                              // no element 0
    "1",    "2",    "3",    "4",    "5", "6", "7",   "8", "9", "0",  // 1 to 10
    "x",    "+",    "-",    "*",    "/", "^",                        // 11 to 16
    "sen(", "cos(", "tan(", "rad(", "(", ")", "ln(",                 // 17 to 23
    "",                                                              // 24, Termina
};

// The letter two places before the end of a text that ends with a function
// name and its '(': the last letter of "cos", of "sen", "tan" and "ln", of
// "rad". Letters other than 'x' stand only inside names, so one is enough.
bool endsWithName(const char* text, int length) {
  if (length < 2) return false;
  char c = text[length - 2];
  return c == 's' || c == 'n' || c == 'd';
}

int refuseAfterKey(Console& console, const char* message) {
  console.writeText(message);
  console.waitKey();
  return kRefused;
}

// The checks that decide whether the entry may end, in their order.
int endOfEntry(Console& console, const char* text, int length, int open, int close) {
  if (length == 0) {
    return refuseAfterKey(
        console, "\n\nLa funzione deve essere composta da almeno un elemento. Premere ENTER");
  }
  // An operator at the end would take the blank behind the text as its operand.
  if (isOperator(text[length - 1]) || endsWithName(text, length)) {
    console.writeText("\n\nLa funzione non pu\x95 terminare con un segno di operazione\n");
    return refuseAfterKey(console, "Premere ENTER");
  }
  if (open != close) {
    return refuseAfterKey(
        console, "\n\nIl numero di parentesi aperte \x8A diverso da quello di parentesi chiuse.");
  }
  return kFinished;
}

bool cannotOpenText(int code) { return code == 14 || code == 15 || code == 16; }

}  // namespace

int writeElement(Console& console, char* text, int& position, int code, int& open, int& close) {
  if (code < kFirstElement || code > kLastElement) return kRefused;
  if (code == kTermina) return endOfEntry(console, text, position, open, close);

  if (position == 0 && cannotOpenText(code)) {
    // No key wait: the entry loop redraws the screen at once.
    console.writeText("\nNon puoi inserire questa operazione come primo carattere");
    return kRefused;
  }
  const char* element = kElementText[code];
  const int length = static_cast<int>(std::strlen(element));
  if (position + length > kTextSize) {
    return refuseAfterKey(console,
                          "\n\nLa funzione non pu\x95 superare 50 caratteri. Premere ENTER");
  }

  std::memcpy(text + position, element, length);
  position += length - 1;
  if (text[position] == '(') ++open;
  if (text[position] == ')') ++close;
  return kWritten;
}
