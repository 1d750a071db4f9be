/*
 * Runs entryLoop on scripted words and compares the text, counts, messages and key waits it
 * leaves. The helper enter() plays the words through a ScriptedConsole, cuts the output into
 * screens at the clear marks and keeps what follows the prompt on each as that step's message. The
 * tables feed one parameterized test with such runs, while the separate tests at the end look at
 * whole screens. The loop returns only with a finished function, so a script that stops earlier
 * leaves it through ScriptEnded, and the state reached by then is what gets checked.
 */
#include "editor/entry_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scripted_console.h"

namespace {

// Must equal the loop's prompt byte for byte, because enter() cuts each screen here; with a
// difference the whole screen would count as a message.
const std::string kPrompt = "\n\nQuale elemento vuoi inserire:";
// Stands in the console's output wherever the program waited for a key, so the expected messages
// also fix where a wait comes, not just how many there are.
const std::string kKey = "[KEY]";

// Refusal messages as the console shows them (UTF-8).
const std::string kRule1 = "Non puoi inserire una parentesi chiusa se non ne hai aperta una\n";
const std::string kRule3 =
    "\nNon ci possono essere simboli operazionali vicini e\n"
    "non ci possono essere simboli preceduti immediatamente da una parentesi aperta.\n";
const std::string kRule4 =
    "\nNon ci possono essere più variabili 'x' vicine, e\n"
    "non ci possono essere 'x' preceduti da una parentesi chiusa, o da cifre.\n";
const std::string kXAfterOperator =
    "\nNon ci può essere una 'x' subito dopo un segno di operazione:\n"
    "scrivere la x tra parentesi, ad esempio 2*(x).\n";
const std::string kRule5 =
    "\nNon ci può essere una parentesi chiusa preceduta da simboli semplici\n";
const std::string kRule6 =
    "Non puoi inserire una parentesi chiusa immediatamente vicino ad una aperta\n";
// Answers a plain '(' after a digit, as in "2 21"; a name after a digit, as in "2 23", gets
// kRule8and9 instead.
const std::string kRule7 = "Non ci può essere questo simbolo preceduto da un numero\n";
const std::string kRule8and9 =
    "Non ci può essere questo simbolo non preceduto da una operazione semplice\n"
    "o da una parentesi aperta\n";
const std::string kOpenAfterValue =
    "\nNon ci può essere una parentesi aperta subito dopo una 'x' o una\n"
    "parentesi chiusa: scrivere l'operazione, ad esempio (x)*(x+1).\n";
const std::string kRule10 =
    "\nNon ci possono essere cifre immediatamente precedute\nda x, parentesi chiuse\n";
// Comes without a key wait: writeElement refuses the element itself, and enterElement adds its
// wait only for refusals by the insertion rules.
const std::string kFirstChar = "\nNon puoi inserire questa operazione come primo carattere";
const std::string kEmpty =
    "\n\nLa funzione deve essere composta da almeno un elemento. Premere ENTER";
// Takes precedence over kUnbalanced: "sen(" has one '(' and no ')', yet Termina answers with this
// message. A plain '(' at the end, as in "x+(", gets kUnbalanced.
const std::string kEndsInOperation =
    "\n\nLa funzione non può terminare con un segno di operazione\nPremere ENTER";
const std::string kUnbalanced =
    "\n\nIl numero di parentesi aperte è diverso da quello di parentesi chiuse.";
const std::string kNoRoom = "\n\nLa funzione non può superare 50 caratteri. Premere ENTER";
// For a word that is no number, such as "1a"; no key wait follows. A number outside the palette's
// codes gets kNotSupported, which does wait.
const std::string kNotValid = "Valore non valido";
const std::string kNotSupported = "Valore non supportato";

// What one scripted run leaves behind: the entry as it stood when the loop returned or the words
// ran out, and what the console recorded.
struct Entry {
  FunctionEntry s;
  bool finished = false;
  // What each step printed after its prompt, with its key waits, for every
  // step that printed or waited; a step that went through leaves nothing.
  std::vector<std::string> messages;
  // The console's own count, compared separately from the key marks inside messages.
  long keyWaits = 0;
  std::vector<std::string> screens;
};

// Gives one string for each clear mark, holding what was written up to the next mark. Output
// before the first mark is dropped, and output without a mark gives an empty list.
std::vector<std::string> splitScreens(const std::string& output) {
  std::vector<std::string> screens;
  const std::string mark = ScriptedConsole::kClearMark;
  std::size_t at = output.find(mark);
  while (at != std::string::npos) {
    std::size_t next = output.find(mark, at + mark.size());
    // For the last screen next is npos, so the count stays far larger than the text and substr
    // cuts it to what is left.
    screens.push_back(output.substr(at + mark.size(), next - at - mark.size()));
    at = next;
  }
  return screens;
}

// Runs one entry with the words typed; an entry still asking when the words
// run out is left there.
Entry enter(const std::string& typed, FunctionEntry s = {}) {
  Entry e;
  e.s = s;
  ScriptedConsole console(typed);
  // The loop works on e.s by reference, so text and counts survive the exception. The throw skips
  // the assignment to finished, which then stays false.
  try {
    entryLoop(console, e.s);
    e.finished = true;
  } catch (const ScriptEnded&) {
  }
  e.keyWaits = console.keyWaits();
  e.screens = splitScreens(console.output());
  for (const std::string& screen : e.screens) {
    std::size_t prompt = screen.find(kPrompt);
    // A screen without the prompt is kept whole, so it turns up as an unexpected message instead
    // of being lost.
    std::string after =
        prompt == std::string::npos ? screen : screen.substr(prompt + kPrompt.size());
    if (!after.empty()) e.messages.push_back(after);
  }
  return e;
}

// Bounded by lung because the text is padded with blanks and has no terminating NUL.
std::string text(const FunctionEntry& s) { return std::string(s.funzione, s.lung); }

// The word needs its own trailing blank to stay a separate typed word: "1 " three times gives "1 1
// 1 ".
std::string repeat(const std::string& word, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += word;
  return out;
}

// The typed words, separated by blanks, and the state expected after the last of them. The
// expected lung is not listed, since the test takes it from the size of text.
struct Case {
  std::string typed;
  std::string text;
  int parOpen;
  int parClos;
  std::vector<std::string> messages;
  long keyWaits;
  bool finished;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Case's namespace. A
// failing row is then named by its typed words.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class EntrySequence : public testing::TestWithParam<Case> {};

TEST_P(EntrySequence, GivesTextCountsMessagesAndWaits) {
  const Case& c = GetParam();
  Entry e = enter(c.typed);
  EXPECT_EQ(text(e.s), c.text);
  EXPECT_EQ(e.s.lung, static_cast<int>(c.text.size()));
  EXPECT_EQ(e.s.ParOpen, c.parOpen);
  EXPECT_EQ(e.s.ParClos, c.parClos);
  // Compares the whole list in order, so a refusal too many fails just as a missing one does.
  EXPECT_EQ(e.messages, c.messages);
  EXPECT_EQ(e.keyWaits, c.keyWaits);
  EXPECT_EQ(e.finished, c.finished);
}

// Keeps the rows short: a message followed by K waits once, by K + K twice.
const std::string K = kKey;

// Each refusal row gives the text as it stood before the refused element. In "21 11 22 22" the
// second ')' raises the closed count to 2 and the refusal takes it back to 1, leaving "(x)" with 1
// and 1. Rows with K + K belong to the two rules that wait for a key themselves, before
// enterElement adds its own wait. Rows with no message show neighbours that are allowed, such as a
// name after '(' or after an operator.
INSTANTIATE_TEST_SUITE_P(
    InsertionRules, EntrySequence,
    testing::Values(
        Case{"22", "", 0, 0, {kRule1 + K}, 1, false},
        Case{"21 11 22 22", "(x)", 1, 1, {kRule1 + K}, 1, false},
        Case{"12", "+", 0, 0, {}, 0, false}, Case{"21 12", "(", 1, 0, {kRule3 + K}, 1, false},
        Case{"21 13", "(", 1, 0, {kRule3 + K}, 1, false},
        Case{"17 13", "sen(", 1, 0, {kRule3 + K}, 1, false},
        Case{"11 12 13 14 15 16",
             "x+",
             0,
             0,
             {kRule3 + K, kRule3 + K, kRule3 + K, kRule3 + K},
             4,
             false},
        Case{"11 16 12", "x^", 0, 0, {kRule3 + K}, 1, false},
        Case{"11 11", "x", 0, 0, {kRule4 + K}, 1, false},
        Case{"2 11", "2", 0, 0, {kRule4 + K}, 1, false},
        Case{"21 11 22 11", "(x)", 1, 1, {kRule4 + K}, 1, false},
        Case{"21 11 12 22", "(x+", 1, 0, {kRule5 + K}, 1, false},
        Case{"21 11 16 22", "(x^", 1, 0, {kRule5 + K}, 1, false},
        Case{"21 22", "(", 1, 0, {kRule6 + K + K}, 2, false},
        Case{"17 22", "sen(", 1, 0, {kRule6 + K + K}, 2, false},
        Case{"2 21", "2", 0, 0, {kRule7 + K}, 1, false},
        Case{"11 17 18 19 20",
             "x",
             0,
             0,
             {kRule8and9 + K, kRule8and9 + K, kRule8and9 + K, kRule8and9 + K},
             4,
             false},
        Case{"2 3 17", "23", 0, 0, {kRule8and9 + K}, 1, false},
        Case{"11 16 17", "x^", 0, 0, {kRule8and9 + K}, 1, false},
        Case{"11 16 21 17", "x^(sen(", 2, 0, {}, 0, false},
        Case{"12 18", "+cos(", 1, 0, {}, 0, false},
        Case{"21 21 21 21 17", "((((sen(", 5, 0, {}, 0, false},
        Case{"18 21 21", "cos((", 2, 0, {kRule8and9 + K}, 1, false},
        Case{"18 11 21", "cos(x", 1, 0, {kRule8and9 + K}, 1, false},
        Case{"2 23", "2", 0, 0, {kRule8and9 + K}, 1, false},
        Case{"11 16 23", "x^", 0, 0, {kRule8and9 + K}, 1, false},
        Case{"23", "ln(", 1, 0, {}, 0, false}, Case{"11 12 23", "x+ln(", 1, 0, {}, 0, false},
        Case{"21 23", "(ln(", 2, 0, {}, 0, false},
        Case{"11 5", "x", 0, 0, {kRule10 + K + K}, 2, false},
        Case{"21 11 22 2", "(x)", 1, 1, {kRule10 + K + K}, 2, false},
        Case{"2 3", "23", 0, 0, {}, 0, false},
        // Each name after each character that may stand before it, and every
        // element's characters.
        Case{"11 12 17 11 22 13 18 11 22 14 19 11 22 15 20 11 22",
             "x+sen(x)-cos(x)*tan(x)/rad(x)",
             4,
             4,
             {},
             0,
             false},
        Case{"11 14 23 11 22 15 23 11 22 13 21 23 11 22 22",
             "x*ln(x)/ln(x)-(ln(x))",
             4,
             4,
             {},
             0,
             false},
        Case{"1 2 3 4 5 6 7 8 9 10", "1234567890", 0, 0, {}, 0, false},
        Case{"1 12 1 13 1 14 1 15 1 16 1", "1+1-1*1/1^1", 0, 0, {}, 0, false}));

// An 'x' right after any of the five operators, a leading sign included, is
// refused with the loop's one key wait; "(x)" stands there.
INSTANTIATE_TEST_SUITE_P(
    XAfterOperator, EntrySequence,
    testing::Values(
        Case{"2 12 11", "2+", 0, 0, {kXAfterOperator + K}, 1, false},
        Case{"2 13 11", "2-", 0, 0, {kXAfterOperator + K}, 1, false},
        Case{"2 14 11", "2*", 0, 0, {kXAfterOperator + K}, 1, false},
        Case{"2 15 11", "2/", 0, 0, {kXAfterOperator + K}, 1, false},
        Case{"2 16 11", "2^", 0, 0, {kXAfterOperator + K}, 1, false},
        Case{"13 11", "-", 0, 0, {kXAfterOperator + K}, 1, false},
        Case{"12 11", "+", 0, 0, {kXAfterOperator + K}, 1, false},
        Case{"21 2 12 11 21 11 22 22 24", "(2+(x))", 2, 2, {kXAfterOperator + K}, 1, true},
        Case{"2 14 21 11 22 24", "2*(x)", 1, 1, {}, 0, true},
        Case{"13 21 11 22 24", "-(x)", 1, 1, {}, 0, true},
        Case{"1 15 21 11 22 24", "1/(x)", 1, 1, {}, 0, true},
        Case{"19 11 22 24", "tan(x)", 1, 1, {}, 0, true}));

// A plain '(' right after 'x' or ')' is refused, its count taken back, with
// the loop's one key wait. A name there keeps the name rule's message.
INSTANTIATE_TEST_SUITE_P(
    OpenAfterValue, EntrySequence,
    testing::Values(
        Case{"11 21", "x", 0, 0, {kOpenAfterValue + K}, 1, false},
        Case{"21 11 22 21", "(x)", 1, 1, {kOpenAfterValue + K}, 1, false},
        Case{"20 11 22 21", "rad(x)", 1, 1, {kOpenAfterValue + K}, 1, false},
        Case{"21 21 11 22 21", "((x)", 2, 1, {kOpenAfterValue + K}, 1, false},
        Case{"21 11 21 22 24", "(x)", 1, 1, {kOpenAfterValue + K}, 1, true},
        Case{"21 11 22 14 21 11 12 1 22 24", "(x)*(x+1)", 2, 2, {}, 0, true},
        Case{"11 16 21 2 22 24", "x^(2)", 1, 1, {}, 0, true},
        Case{"21 21", "((", 2, 0, {}, 0, false},
        Case{"12 21", "+(", 1, 0, {}, 0, false},
        Case{"21 11 22 23", "(x)", 1, 1, {kRule8and9 + K}, 1, false}));

// Covers the refusals of writeElement and the checks made by Termina. A refused Termina leaves the
// entry open: "21 11 24 22 24" is refused at "(x" with counts 1 and 0, then accepts the missing
// ')' and finishes. In the last row 47 digits and '+' make 48 characters; "sen(" would need 52 and
// is refused, while the single "1" after it still fits and gives 49.
INSTANTIATE_TEST_SUITE_P(
    ElementInsertion, EntrySequence,
    testing::Values(
        Case{"14 15 16", "", 0, 0, {kFirstChar, kFirstChar, kFirstChar}, 0, false},
        Case{"13 21 11 22 16 2 24", "-(x)^2", 1, 1, {}, 0, true},
        Case{"17 11 22 24", "sen(x)", 1, 1, {}, 0, true},
        Case{"24 11 24", "x", 0, 0, {kEmpty + K}, 1, true},
        Case{"11 12 24", "x+", 0, 0, {kEndsInOperation + K}, 1, false},
        Case{"11 13 24", "x-", 0, 0, {kEndsInOperation + K}, 1, false},
        Case{"11 14 24", "x*", 0, 0, {kEndsInOperation + K}, 1, false},
        Case{"11 15 24", "x/", 0, 0, {kEndsInOperation + K}, 1, false},
        Case{"17 24", "sen(", 1, 0, {kEndsInOperation + K}, 1, false},
        Case{"20 24", "rad(", 1, 0, {kEndsInOperation + K}, 1, false},
        Case{"11 12 18 24", "x+cos(", 1, 0, {kEndsInOperation + K}, 1, false},
        Case{"23 24", "ln(", 1, 0, {kEndsInOperation + K}, 1, false},
        Case{"11 12 21 24", "x+(", 1, 0, {kUnbalanced + K}, 1, false},
        Case{"21 11 24 22 24", "(x)", 1, 1, {kUnbalanced + K}, 1, true},
        Case{"11 16 24", "x^", 0, 0, {kEndsInOperation + K}, 1, false},
        Case{"11 16 2 24", "x^2", 0, 0, {}, 0, true},
        Case{"11 16 21 11 22 24", "x^(x)", 1, 1, {}, 0, true},
        // A full text refuses one more element with a single wait; the
        // refusal of writeElement costs the loop no wait of its own.
        Case{repeat("1 ", 47) + "12 17 1", repeat("1", 47) + "+1", 0, 0, {kNoRoom + K}, 1, false}));

// How typed words become codes: "7.9" and "+7" both count as 7, giving "77". Cut to 16 bits, 65537
// would be 1, the code of '1'; the row demands that it is refused as out of range.
INSTANTIATE_TEST_SUITE_P(
    TypedWords, EntrySequence,
    testing::Values(Case{"abc 1a + 11", "x", 0, 0, {kNotValid, kNotValid, kNotValid}, 0, false},
                    Case{"0 25 -3 11",
                         "x",
                         0,
                         0,
                         {kNotSupported + K, kNotSupported + K, kNotSupported + K},
                         3,
                         false},
                    Case{"7.9 +7", "77", 0, 0, {}, 0, false},
                    Case{"65537", "", 0, 0, {kNotSupported + K}, 1, false}));

// The complete screen after "sen(x)" has been entered, from the first line of the palette to the
// prompt. Any change to the palette's tabs, line breaks or wording has to be repeated here.
const char* const kPalette =
    "\n\t\tMenù inserimento\n\n"
    "  Attenzione alle parentesi.  Aperte: 1 Chiuse: 1\n"
    "  Per specificare la priorità di esecuzione delle operazioni\n"
    "  inserire i parametri di esse tra parentesi Es y=2+(2*3)\n"
    "  Nelle funzioni sen,cos,tan i valori sono in radianti.\n"
    "  Fare particolare attenzione all'inserimento della variabile x e\n"
    "  delle operazioni ad essa associate. Specificarne la priorità usando\n"
    "  le parentesi in modo idoneo\n"
    "\n\n\t1) '1'   7) '7'   13) '-'    19) 'tan'\n"
    "\t2) '2'   8) '8'   14) '*'    20) 'rad'\n"
    "\t3) '3'   9) '9'   15) '/'    21) '('\n"
    "\t4) '4'  10) '0'   16) '^'    22) ')'\n"
    "\t5) '5'  11) 'x'   17) 'sen'  23) 'ln'\n"
    "\t6) '6'  12) '+'   18) 'cos'  24) 'Termina'\n\n\n"
    "\n\n\t f(x)= sen(x)"
    "\n\nQuale elemento vuoi inserire:";

TEST(PaletteScreen, ShowsCountsPaletteAndTextByteForByte) {
  ScriptedConsole console("17 11 22");
  FunctionEntry s;
  // The script has no Termina, so running out of words is the expected end, with the last screen
  // still standing.
  EXPECT_THROW(entryLoop(console, s), ScriptEnded);
  EXPECT_EQ(console.screen(), kPalette);
  // One clear before each of the three words, and one for the screen that was asking when the
  // words ran out.
  EXPECT_EQ(console.clears(), 4);
}

TEST(PaletteScreen, FirstScreenShowsZeroCountsAndNoText) {
  Entry e = enter("");
  // An empty script still gives a screen, because the loop draws before it reads. This has to be
  // an ASSERT, since the next lines index screens[0].
  ASSERT_EQ(e.screens.size(), 1u);
  EXPECT_NE(e.screens[0].find("Aperte: 0 Chiuse: 0\n"), std::string::npos);
  // With the prompt directly after "f(x)= ", no character of a function can have been written
  // between them.
  EXPECT_TRUE(e.screens[0].ends_with("\t f(x)= " + kPrompt));
}

TEST(EntryLoop, RefusedElementBringsBackThePreviousScreen) {
  Entry e = enter("11 11");
  // The screens are the empty entry, the one showing "x" where the second 'x' is refused, and the
  // one drawn after the refusal.
  ASSERT_EQ(e.screens.size(), 3u);
  // The screen of the refused step also holds the message, so it is cut right after its prompt
  // before the two are compared.
  EXPECT_EQ(e.screens[2], e.screens[1].substr(0, e.screens[1].find(kPrompt) + kPrompt.size()));
}

TEST(EntryLoop, NewEntryForgetsTheFunctionBefore) {
  Entry first = enter("21 11 22 24");
  ASSERT_TRUE(first.finished);
  // Hands the finished "(x)" with its counts of 1 and 1 to a new run. With no words to read,
  // whatever has changed was reset before the first prompt.
  Entry second = enter("", first.s);
  ASSERT_EQ(second.screens.size(), 1u);
  EXPECT_NE(second.screens[0].find("Aperte: 0 Chiuse: 0\n"), std::string::npos);
  EXPECT_TRUE(second.screens[0].ends_with("\t f(x)= " + kPrompt));
  EXPECT_EQ(second.s.lung, 0);
  // Looks at the whole buffer: with lung at 0, text() would return an empty string even if old
  // characters were still there.
  EXPECT_EQ(std::string(second.s.funzione, kTextSize), std::string(kTextSize, ' '));
}

}  // namespace
