/*
 * Carries out one integration in the dialogue: it asks for a, b, the number of parts and, if
 * known, the theoretical value, then hands them to reportSingleRun and waits for a key. Each
 * question repeats until its check accepts the word. a must come before b, which is checked
 * against it, and both stay in the dialogue state.
 */
#include "dialogue/integration_run.h"

#include "console/choice.h"
#include "dialogue/single_run.h"
#include "dialogue/value_check.h"

namespace {

// Asks with prompt until the word is a number with a float, which it gives;
// a word that is not a number only brings the prompt again.
float askValue(Console& console, const char* prompt) {
  char word[kInputSize];
  long double value = 0;
  int check;
  do {
    console.writeText(prompt);
    console.readWord(word);
    check = checkFloatValue(word, value);
    // The message is written for an accepted word too, so it has to be empty for kValueAccepted.
    console.writeText(valueRefusalMessage(check));
  } while (check != kValueAccepted);
  return static_cast<float>(value);
}

// The typed b is compared with a unrounded.
float askUpperBound(Console& console, float a) {
  char word[kInputSize];
  long double value = 0;
  int check;
  do {
    console.writeText("\n\na =");
    console.writeFloat(a);
    console.writeText("\n\nInserisci  b(N.B.  b > a) -->");
    console.readWord(word);
    check = checkUpperBound(word, a, value);
    console.writeText(valueRefusalMessage(check));
  } while (check != kValueAccepted);
  // Rounding comes after the check, so the stored b can equal a: with a = 1, the word 1.00000001
  // is accepted and becomes 1.
  return static_cast<float>(value);
}

// The word as typed goes to word (kInputSize bytes), for the picture's
// caption.
long long askNumberOfParts(Console& console, char* word) {
  long long parts = 0;
  int check;
  do {
    console.writeText("\n\nInserisci il numero di parti in cui vuoi dividere l'intervallo:-->");
    console.readWord(word);
    check = checkNumberOfParts(word, parts);
    console.writeText(valueRefusalMessage(check));
  } while (check != kValueAccepted);
  return parts;
}

constexpr int kYes = 1;
constexpr int kNo = 2;

bool askWhetherTheoreticalValueIsKnown(Console& console) {
  int answer;
  do {
    console.writeText("\n\nConosci il valore teorico dell'integrale?\n1. S\x8D   2. No  --->  ");
    answer = readChoice(console, kYes, kNo);
  } while (answer == kNoChoice);
  return answer == kYes;
}

}  // namespace

void integrationRun(Console& console, DialogueState& s) {
  s.a = askValue(console, "\nInserisci  a-->");
  console.clearScreen();
  s.b = askUpperBound(console, s.a);
  console.clearScreen();

  console.writeText("\n\nIntegrale definito da ");
  console.writeText("\na =");
  console.writeFloat(s.a);
  console.writeText("\nb =");
  console.writeFloat(s.b);
  char partsWord[kInputSize];
  const long long parts = askNumberOfParts(console, partsWord);
  const bool theoreticalValueKnown = askWhetherTheoreticalValueIsKnown(console);
  if (theoreticalValueKnown) {
    // After a "no" s.intT keeps its earlier value, so the report must go by theoreticalValueKnown.
    s.intT = askValue(console, "\n\nInserisci  il valore teorico dell'integrale-->");
  }

  // run borrows s.entry and the local partsWord, which must last until reportSingleRun returns.
  // s.pool is dereferenced there and must not be null.
  SingleRun run;
  run.entry = &s.entry;
  run.a = s.a;
  run.b = s.b;
  run.parts = parts;
  run.partsWord = partsWord;
  run.theoreticalValueKnown = theoreticalValueKnown;
  run.intT = s.intT;
  run.picture = s.picture;
  console.clearScreen();
  reportSingleRun(console, run, *s.pool);
  console.waitKey();
}
