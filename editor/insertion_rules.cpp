#include "editor/insertion_rules.h"

#include "base/characters.h"
#include "editor/write_element.h"
#include "evaluator/text.h"

namespace {

// What may stand just before a function name: the start of a new term.
bool startsTerm(char c) { return c == '+' || c == '-' || c == '(' || c == '*' || c == '/'; }
// First letters of the three-letter names "sen", "cos", "tan", "rad".
bool isNameInitial(char c) { return c == 's' || c == 'c' || c == 't' || c == 'r'; }

// Prints why the element is refused; gives true, the refusal.
bool refuse(Console& console, const char* message) {
  console.writeText(message);
  return true;
}

bool refuseAfterKey(Console& console, const char* message) {
  console.writeText(message);
  console.waitKey();
  return true;
}

constexpr const char* kNameNotAfterOperation =
    "Non ci pu\x95 essere questo simbolo non preceduto da una operazione semplice\n"
    "o da una parentesi aperta\n";

// The rules for an element with a left neighbour, c its last character, at
// p[0] (p[-1] is the neighbour). last, the index of c, tells how far back
// characters exist.
bool refusedByNeighbours(Console& console, const char* p, int last, int& open, int& close) {
  const char c = p[0];
  const char before = p[-1];
  if (isOperator(c) && (isOperator(before) || before == '(')) {
    console.writeText("\nNon ci possono essere simboli operazionali vicini e\n");
    return refuse(
        console,
        "non ci possono essere simboli preceduti immediatamente da una parentesi aperta.\n");
  }
  if (c == 'x' && (before == 'x' || before == ')' || isDigit(before))) {
    console.writeText("\nNon ci possono essere pi\x97 variabili 'x' vicine, e\n");
    return refuse(console,
                  "non ci possono essere 'x' preceduti da una parentesi chiusa, o da cifre.\n");
  }
  // After an operator the reduction would read the letter as a number text, 0.
  if (c == 'x' && isOperator(before)) {
    console.writeText("\nNon ci pu\x95 essere una 'x' subito dopo un segno di operazione:\n");
    return refuse(console, "scrivere la x tra parentesi, ad esempio 2*(x).\n");
  }
  if (c == ')' && isOperator(before)) {
    --close;
    return refuse(console,
                  "\nNon ci pu\x95 essere una parentesi chiusa preceduta da simboli semplici\n");
  }
  if (c == ')' && before == '(') {
    --close;
    return refuseAfterKey(
        console, "Non puoi inserire una parentesi chiusa immediatamente vicino ad una aperta\n");
  }
  if (c == '(' && isDigit(before)) {
    --open;
    return refuse(console, "Non ci pu\x95 essere questo simbolo preceduto da un numero\n");
  }
  // A three-letter name is recognised by its first letter alone, three places
  // before the '('; p[-4] is the character before the name.
  if (c == '(' && last >= 4 && isNameInitial(p[-3]) && !startsTerm(p[-4])) {
    --open;
    return refuse(console, kNameNotAfterOperation);
  }
  if (c == '(' && last >= 3 && before == 'n' && p[-2] == 'l' && !startsTerm(p[-3])) {
    --open;
    return refuse(console, kNameNotAfterOperation);
  }
  // A group right after a value would have its field read into that value.
  // A name's '(' always follows a letter of the name, never 'x' or ')'.
  if (c == '(' && (before == 'x' || before == ')')) {
    --open;
    console.writeText("\nNon ci pu\x95 essere una parentesi aperta subito dopo una 'x' o una\n");
    return refuse(console, "parentesi chiusa: scrivere l'operazione, ad esempio (x)*(x+1).\n");
  }
  if (isDigit(c) && (before == 'x' || before == ')')) {
    console.writeText("\nNon ci possono essere cifre immediatamente precedute\n");
    return refuseAfterKey(console, "da x, parentesi chiuse\n");
  }
  return false;
}

}  // namespace

bool refusedByInsertionRules(Console& console, int last, const char* text, int writeResult,
                             int& open, int& close) {
  if (writeResult == kRefused) return false;  // nothing was written
  // Only a ')' just written can make close exceed open: one with no '(' to close.
  if (close > open) {
    --close;
    return refuse(console, "Non puoi inserire una parentesi chiusa se non ne hai aperta una\n");
  }
  if (last == 0) return false;  // the first character has no neighbour
  return refusedByNeighbours(console, text + last, last, open, close);
}
