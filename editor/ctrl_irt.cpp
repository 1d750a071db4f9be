#include "editor/ctrl_irt.h"

#include "base/characters.h"
#include "evaluator/text.h"

namespace {

// What may stand just before a function name: the start of a new term.
bool startsTerm(char c) { return c == '+' || c == '-' || c == '(' || c == '*' || c == '/'; }
// First letters of the three-letter names "sen", "cos", "tan", "rad".
bool isNameInitial(char c) { return c == 's' || c == 'c' || c == 't' || c == 'r'; }

constexpr int kAccepted = 0;
constexpr int kRefusedHere = 1;

int refuse(Console& console, const char* message) {
  console.writeText(message);
  return kRefusedHere;
}

int refuseAfterKey(Console& console, const char* message) {
  console.writeText(message);
  console.waitKey();
  return kRefusedHere;
}

constexpr const char* kNameNotAfterOperation =
    "Non ci pu\x95 essere questo simbolo non preceduto da una operazione semplice\n"
    "o da una parentesi aperta\n";

// The rules for an element with a left neighbour, c its last character and
// p the text just before c (p[-1] is the neighbour). indice tells how far
// back characters exist.
int neighbourRules(Console& console, const char* p, int indice, int& open, int& close) {
  const char c = p[0];
  const char p1 = p[-1];
  if (isOperator(c) && (isOperator(p1) || p1 == '(')) {
    console.writeText("\nNon ci possono essere simboli operazionali vicini e\n");
    return refuse(
        console,
        "non ci possono essere simboli preceduti immediatamente da una parentesi aperta.\n");
  }
  if (c == 'x' && (p1 == 'x' || p1 == ')' || isDigit(p1))) {
    console.writeText("\nNon ci possono essere pi\x97 variabili 'x' vicine, e\n");
    return refuse(console,
                  "non ci possono essere 'x' preceduti da una parentesi chiusa, o da cifre.\n");
  }
  // After an operator the reduction would read the letter as a number text, 0.
  if (c == 'x' && isOperator(p1)) {
    console.writeText("\nNon ci pu\x95 essere una 'x' subito dopo un segno di operazione:\n");
    return refuse(console, "scrivere la x tra parentesi, ad esempio 2*(x).\n");
  }
  if (c == ')' && isOperator(p1)) {
    --close;
    return refuse(console,
                  "\nNon ci pu\x95 essere una parentesi chiusa preceduta da simboli semplici\n");
  }
  if (c == ')' && p1 == '(') {
    --close;
    return refuseAfterKey(
        console, "Non puoi inserire una parentesi chiusa immediatamente vicino ad una aperta\n");
  }
  if (c == '(' && isDigit(p1)) {
    --open;
    return refuse(console, "Non ci pu\x95 essere questo simbolo preceduto da un numero\n");
  }
  // A three-letter name is recognised by its first letter alone, three places
  // before the '('; p[-4] is the character before the name.
  if (c == '(' && indice >= 4 && isNameInitial(p[-3]) && !startsTerm(p[-4])) {
    --open;
    return refuse(console, kNameNotAfterOperation);
  }
  if (c == '(' && indice >= 3 && p1 == 'n' && p[-2] == 'l' && !startsTerm(p[-3])) {
    --open;
    return refuse(console, kNameNotAfterOperation);
  }
  // A group right after a value would have its field read into that value.
  // A name's '(' always follows a letter of the name, never 'x' or ')'.
  if (c == '(' && (p1 == 'x' || p1 == ')')) {
    --open;
    console.writeText("\nNon ci pu\x95 essere una parentesi aperta subito dopo una 'x' o una\n");
    return refuse(console, "parentesi chiusa: scrivere l'operazione, ad esempio (x)*(x+1).\n");
  }
  if (isDigit(c) && (p1 == 'x' || p1 == ')')) {
    console.writeText("\nNon ci possono essere cifre immediatamente precedute\n");
    return refuseAfterKey(console, "da x, parentesi chiuse\n");
  }
  return kAccepted;
}

}  // namespace

int ctrlIRT(Console& console, int indice, const char* funz, int fine, int& open, int& close) {
  if (fine == 1) return kAccepted;  // toGive wrote nothing
  // Only a ')' just written can make close exceed open: one with no '(' to close.
  if (close > open) {
    --close;
    return refuse(console, "Non puoi inserire una parentesi chiusa se non ne hai aperta una\n");
  }
  if (indice == 0) return kAccepted;  // the first character has no neighbour
  return neighbourRules(console, funz + indice, indice, open, close);
}
