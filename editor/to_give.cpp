#include "editor/to_give.h"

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
bool endsWithName(const char* funz, int i) {
  if (i < 2) return false;
  char c = funz[i - 2];
  return c == 's' || c == 'n' || c == 'd';
}

int refuseAfterKey(Console& console, const char* message) {
  console.writeText(message);
  console.waitKey();
  return kRefused;
}

// The checks that decide whether the entry may end, in their order.
int endOfEntry(Console& console, const char* funz, int i, int ParOpen, int ParClos) {
  if (i == 0) {
    return refuseAfterKey(
        console, "\n\nLa funzione deve essere composta da almeno un elemento. Premere ENTER");
  }
  // An operator at the end would take the blank behind the text as its operand.
  if (isOperator(funz[i - 1]) || endsWithName(funz, i)) {
    console.writeText("\n\nLa funzione non pu\x95 terminare con un segno di operazione\n");
    return refuseAfterKey(console, "Premere ENTER");
  }
  if (ParOpen != ParClos) {
    return refuseAfterKey(
        console, "\n\nIl numero di parentesi aperte \x8A diverso da quello di parentesi chiuse.");
  }
  return kFinished;
}

bool cannotOpenText(int scelta) { return scelta == 14 || scelta == 15 || scelta == 16; }

}  // namespace

int toGive(Console& console, char* funz, int& i, int scelta, int& ParOpen, int& ParClos) {
  if (scelta < kFirstElement || scelta > kLastElement) return kRefused;
  if (scelta == kTermina) return endOfEntry(console, funz, i, ParOpen, ParClos);

  if (i == 0 && cannotOpenText(scelta)) {
    // No key wait: the entry loop redraws the screen at once.
    console.writeText("\nNon puoi inserire questa operazione come primo carattere");
    return kRefused;
  }
  const char* text = kElementText[scelta];
  const int length = static_cast<int>(std::strlen(text));
  if (i + length > kTextSize) {
    return refuseAfterKey(console,
                          "\n\nLa funzione non pu\x95 superare 50 caratteri. Premere ENTER");
  }

  std::memcpy(funz + i, text, length);
  i += length - 1;
  if (funz[i] == '(') ++ParOpen;
  if (funz[i] == ')') ++ParClos;
  return kWritten;
}
