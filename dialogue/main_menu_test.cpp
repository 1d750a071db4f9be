#include "dialogue/main_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/scripted_console.h"

namespace {

const std::string kMenu =
    "[CLS]\t\t METODO DI NEWTON PER L'INTEGRAZIONE NUMERICA\n\n"
    "\t1)Inserimento della funzione.\n"
    "\t2)Risoluzione Tramite metodo di Newton -Rettangoli.\n"
    "\t3)Termina Programma.\n"
    "\nQuale opzione vuoi eseguire:";
const std::string kGoodbye = "\n\nArrivederci e Grazie[KEY]";
const std::string kInvalid = "Valore non valido";
const std::string kUnsupported = "Valore non supportato[KEY]";
const std::string kNoFunction = "\n\n\tDevi prima inserire la funzione!![KEY]";
const std::string kEntryStarts = "[CLS]\n\t\tMenù inserimento\n";
const std::string kAskA = "\nInserisci  a-->";

// Runs the main menu on typed input that ends the program with option 3.
std::string session(const std::string& typed) {
  ScriptedConsole console(typed);
  DialogueState state;
  mainMenuLoop(console, state);
  return console.output();
}

}  // namespace

TEST(MainMenu, ShowsTheMenuAndSaysGoodbyeOnOptionThree) {
  EXPECT_EQ(session("3\n"), kMenu + kGoodbye);
  EXPECT_EQ(session("+3"), kMenu + kGoodbye);
  EXPECT_EQ(session("3.0"), kMenu + kGoodbye);
}

TEST(MainMenu, RefusesWordsThatAreNotNumbersWithoutWaiting) {
  // 3. is refused although 3.0 ends the program in the test above.
  for (const char* word : {"abc", "1a", "3.", "\x01", "1e5", "+", "2,5"}) {
    EXPECT_EQ(session(std::string(word) + " 3"), kMenu + kInvalid + kMenu + kGoodbye) << word;
  }
}

TEST(MainMenu, RefusesNumbersOutsideTheOptionsAfterAKeyPress) {
  // 65537 would become 1 if cut to 16 bits and open the function entry; -0 is a number, but lies
  // outside 1 to 3.
  for (const char* word : {"4", "0", "-2", "-1", "65537", "99999999999", "-0"}) {
    EXPECT_EQ(session(std::string(word) + " 3"), kMenu + kUnsupported + kMenu + kGoodbye)
        << word;
  }
}

TEST(MainMenu, OptionTwoNeedsAFunctionFirst) {
  EXPECT_EQ(session("2 3"), kMenu + kNoFunction + kMenu + kGoodbye);
  // The fraction is dropped, not rounded: 2.9 acts as 2, where rounding to 3 would say goodbye.
  EXPECT_EQ(session("2.9 3"), kMenu + kNoFunction + kMenu + kGoodbye);
}

TEST(MainMenu, TwoWordsOnOneLineServeTwoQuestions) {
  // 7 is refused after a key press, then 1 is taken at once and starts the
  // function entry.
  ScriptedConsole console("7 1\n");
  DialogueState state;
  EXPECT_THROW(mainMenuLoop(console, state), ScriptEnded);
  // Only the start is compared, because the entry screen goes on after its title.
  EXPECT_EQ(console.output().substr(0, (kMenu + kUnsupported + kMenu + kEntryStarts).size()),
            kMenu + kUnsupported + kMenu + kEntryStarts);
}

// The menu notes that a function is entered once an entry has finished, and it stays set: a second
// entry left unfinished does not take it back.
TEST(MainMenu, AFinishedEntryOpensOptionTwoForTheRestOfTheRun) {
  ScriptedConsole console("1 11 24 1 11");
  DialogueState state;
  EXPECT_THROW(mainMenuLoop(console, state), ScriptEnded);
  EXPECT_TRUE(state.functionEntered);

  const std::string afterEntry = kMenu + kAskA;
  ScriptedConsole integration("1 11 24 2");
  DialogueState fresh;
  EXPECT_THROW(mainMenuLoop(integration, fresh), ScriptEnded);
  EXPECT_TRUE(integration.output().ends_with(afterEntry)) << integration.output();
}

TEST(MainMenu, ProgramStartsWithABlankText) {
  DialogueState state;
  EXPECT_EQ(std::string(state.entry.funzione, kTextSize), std::string(kTextSize, ' '));
  EXPECT_EQ(state.entry.lung, 0);
  EXPECT_FALSE(state.functionEntered);
  EXPECT_EQ(state.a, 0.0f);
}
