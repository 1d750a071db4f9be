/*
 * Checks enterFunctionText from the outside: text goes in, and the result code, the problem line
 * and the FunctionEntry left behind are compared. Two tables hold hand-written texts, one of
 * accepted functions, the other of refused ones with their full messages. A last test feeds
 * functions from randomFunction back in as text, with and without blanks between elements. The
 * tables pin the Italian wording, so a message changed in the editor's rules must be changed here
 * too.
 */
#include "editor/text_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "testing/random_function.h"

namespace {

// The length comes from lung, since funzione is padded with blanks behind the function.
std::string text(const FunctionEntry& entry) { return std::string(entry.funzione, entry.lung); }

// One count is enough for an accepted text: Termina refuses unequal counts, so open is expected of
// ParOpen and ParClos alike.
struct Accepted {
  const char* given;
  const char* text;
  int open;
};

TEST(EnterFunctionText, GivesTheFunctionThePaletteWouldGive) {
  // Blanks and tabs in given must vanish from text, while the parenthesis of a function name
  // counts like any other: "cos(tan(rad(ln(x))))" opens 4. The row of 50 digits fills the buffer
  // to its last place and must still be closed by Termina.
  const Accepted cases[] = {
      {"x", "x", 0},
      {"sen(x)+2", "sen(x)+2", 1},
      {"  sen( x )\t+ 2 ", "sen(x)+2", 1},
      {"-(x)^2", "-(x)^2", 1},
      {"2 * (x)", "2*(x)", 1},
      {"cos(tan(rad(ln(x))))", "cos(tan(rad(ln(x))))", 4},
      {"(x*3)/(x+1)", "(x*3)/(x+1)", 2},
      {"12345678901234567890123456789012345678901234567890",
       "12345678901234567890123456789012345678901234567890", 0},
  };
  for (const Accepted& c : cases) {
    FunctionEntry entry;
    std::string problem;
    // Stops the test on a refusal, since the checks below describe a finished function; the output
    // shows which text failed and why.
    ASSERT_EQ(enterFunctionText(c.given, entry, problem), kTextEntered) << c.given << ": " << problem;
    EXPECT_EQ(text(entry), c.text);
    EXPECT_EQ(entry.ParOpen, c.open) << c.given;
    EXPECT_EQ(entry.ParClos, c.open) << c.given;
    EXPECT_EQ(problem, "");
  }
}

// Uses one entry twice, the longer function first, so that anything the second call fails to reset
// would show: 10 characters and two pairs of parentheses must give way to a lone x.
TEST(EnterFunctionText, ReplacesTheFunctionEnteredBefore) {
  FunctionEntry entry;
  std::string problem;
  ASSERT_EQ(enterFunctionText("sen(x)+(2)", entry, problem), kTextEntered);
  ASSERT_EQ(enterFunctionText("x", entry, problem), kTextEntered);
  EXPECT_EQ(text(entry), "x");
  EXPECT_EQ(entry.ParOpen, 0);
  EXPECT_EQ(entry.ParClos, 0);
  // The 49 places behind the x must be blanks again, or characters of "sen(x)+(2)" would remain in
  // the buffer.
  EXPECT_EQ(std::string(entry.funzione + 1, kTextSize - 1), std::string(kTextSize - 1, ' '));
}

struct Refused {
  std::string given;
  std::string problem;
};

TEST(EnterFunctionText, TellsTheFirstFaultWithTheRulesOwnMessage) {
  const std::string fifty(50, '1');
  // Columns count from 1 in the text as given, blanks included: in "x + 2.5" the '.' is in column
  // 6. After 47 digits and a '+', 48 places are taken, and the 4 characters of "sen(" would make
  // 52, so the element at column 49 is refused. Expected messages are single lines without the
  // "Premere ENTER" that some rules print.
  const Refused cases[] = {
      // A character that starts no element.
      {"y", "colonna 1: 'y' non è un elemento della funzione"},
      {"x + 2.5", "colonna 6: '.' non è un elemento della funzione"},
      {"x*\xC3\xA8", "colonna 3: '\xC3\xA8' non è un elemento della funzione"},
      {"x\n", "colonna 2: '\\x0A' non è un elemento della funzione"},
      // Shown escaped: no byte of it can reach the terminal as it is.
      {"\x1b[31m", "colonna 1: '\\x1B' non è un elemento della funzione"},
      {"x+\xff", "colonna 3: '\\xFF' non è un elemento della funzione"},
      {"\xc0\x80", "colonna 1: '\\xC0\\x80' non è un elemento della funzione"},
      {"\xc2\x9b", "colonna 1: '\\u009B' non è un elemento della funzione"},
      {"x\xe2\x80\xae", "colonna 2: '\\u202E' non è un elemento della funzione"},
      // A rule refuses an element before a faulty character is reached.
      {"xx+y", "colonna 2, elemento 'x': Non ci possono essere più variabili 'x' vicine, e non ci "
               "possono essere 'x' preceduti da una parentesi chiusa, o da cifre."},
      // Each insertion rule.
      {"*x", "colonna 1, elemento '*': Non puoi inserire questa operazione come primo carattere"},
      {fifty + "1", "colonna 51, elemento '1': La funzione non può superare 50 caratteri."},
      {std::string(47, '1') + "+sen(x)",
       "colonna 49, elemento 'sen(': La funzione non può superare 50 caratteri."},
      {"x)", "colonna 2, elemento ')': Non puoi inserire una parentesi chiusa se non ne hai "
             "aperta una"},
      {"x+-2", "colonna 3, elemento '-': Non ci possono essere simboli operazionali vicini e non "
               "ci possono essere simboli preceduti immediatamente da una parentesi aperta."},
      {"(+2)", "colonna 2, elemento '+': Non ci possono essere simboli operazionali vicini e non "
               "ci possono essere simboli preceduti immediatamente da una parentesi aperta."},
      {"2x", "colonna 2, elemento 'x': Non ci possono essere più variabili 'x' vicine, e non ci "
             "possono essere 'x' preceduti da una parentesi chiusa, o da cifre."},
      {"(x+)", "colonna 4, elemento ')': Non ci può essere una parentesi chiusa preceduta da "
               "simboli semplici"},
      {"x+()", "colonna 4, elemento ')': Non puoi inserire una parentesi chiusa immediatamente "
               "vicino ad una aperta"},
      {"2(x)", "colonna 2, elemento '(': Non ci può essere questo simbolo preceduto da un numero"},
      {"x^sen(x)", "colonna 3, elemento 'sen(': Non ci può essere questo simbolo non preceduto da "
                   "una operazione semplice o da una parentesi aperta"},
      {"x^ln(x)", "colonna 3, elemento 'ln(': Non ci può essere questo simbolo non preceduto da "
                  "una operazione semplice o da una parentesi aperta"},
      {"(x)2", "colonna 4, elemento '2': Non ci possono essere cifre immediatamente precedute da "
               "x, parentesi chiuse"},
      {"2*x", "colonna 3, elemento 'x': Non ci può essere una 'x' subito dopo un segno di "
              "operazione: scrivere la x tra parentesi, ad esempio 2*(x)."},
      {"-x^2", "colonna 2, elemento 'x': Non ci può essere una 'x' subito dopo un segno di "
               "operazione: scrivere la x tra parentesi, ad esempio 2*(x)."},
      {"x(x)", "colonna 2, elemento '(': Non ci può essere una parentesi aperta subito dopo una "
               "'x' o una parentesi chiusa: scrivere l'operazione, ad esempio (x)*(x+1)."},
      {"sen(x) (x)", "colonna 8, elemento '(': Non ci può essere una parentesi aperta subito "
                     "dopo una 'x' o una parentesi chiusa: scrivere l'operazione, ad esempio "
                     "(x)*(x+1)."},
      // The end-of-entry check of Termina.
      {"", "alla fine del testo: La funzione deve essere composta da almeno un elemento."},
      {"  ", "alla fine del testo: La funzione deve essere composta da almeno un elemento."},
      {"x/", "alla fine del testo: La funzione non può terminare con un segno di operazione"},
      {"x^", "alla fine del testo: La funzione non può terminare con un segno di operazione"},
      {"x+cos(", "alla fine del testo: La funzione non può terminare con un segno di operazione"},
      {"(x", "alla fine del testo: Il numero di parentesi aperte è diverso da quello di "
             "parentesi chiuse."},
  };
  for (const Refused& c : cases) {
    FunctionEntry entry;
    std::string problem;
    EXPECT_EQ(enterFunctionText(c.given.c_str(), entry, problem), kTextRefused) << c.given;
    EXPECT_EQ(problem, c.problem) << c.given;
  }
}

// A blank after every character that ends an element: after every character
// but the letters of a function name.
std::string spacedOut(const std::string& text) {
  std::string spaced;
  for (char c : text) {
    spaced += c;
    // An x is a lower-case letter but an element by itself, so it gets a blank too: "sen(x)+2"
    // becomes "sen( x ) + 2 ". The cast keeps the argument of islower within the range it is
    // defined for.
    if (c == 'x' || !std::islower(static_cast<unsigned char>(c))) spaced += ' ';
  }
  return spaced;
}

TEST(EnterFunctionText, GivesBackEveryFunctionTheEditorBuilds) {
  for (std::uint64_t seed = 0; seed < 3000; ++seed) {
    char built[kTextSize];
    int length = 0;
    ASSERT_EQ(randomFunction(seed, built, length), 0) << seed;
    // Built from the length, because a function of kTextSize characters leaves no room in built
    // for a closing NUL.
    const std::string function(built, length);
    // Counted from the characters themselves, so the entry's own counts are checked against an
    // independent figure.
    const int open = static_cast<int>(std::count(function.begin(), function.end(), '('));
    const int close = static_cast<int>(std::count(function.begin(), function.end(), ')'));
    // The spaced form can be longer than the buffer and must still be accepted, as blanks take no
    // place in the entry.
    for (const std::string& given : {function, spacedOut(function)}) {
      FunctionEntry entry;
      std::string problem;
      ASSERT_EQ(enterFunctionText(given.c_str(), entry, problem), kTextEntered)
          << seed << " [" << given << "]: " << problem;
      EXPECT_EQ(text(entry), function) << seed;
      EXPECT_EQ(entry.lung, length) << seed;
      EXPECT_EQ(entry.ParOpen, open) << seed;
      EXPECT_EQ(entry.ParClos, close) << seed;
    }
  }
}

}  // namespace
