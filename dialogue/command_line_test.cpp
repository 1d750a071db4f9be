/*
 * Checks the reading of the command line and the answers given without a run, by feeding word
 * lists through the real getopt_long. parse builds an argv from the words and gives the filled
 * CommandLine, which the table tests compare with expected fields or with the full text of a
 * refusal. answer goes one step further and catches what answerWithoutRunning writes on two
 * in-memory streams. The cases run one after another in the same process, so they also rely on
 * parseCommandLine starting getopt_long afresh at each call.
 */
#include "dialogue/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A field of CommandLine as text: "-" for an option not given.
std::string given(const char* value) { return value == nullptr ? "-" : value; }

// The cases fill this by position, so the order of the members matters: a picture can be given
// only after the five values, the problem and the comparison, as in {kStartDialogue, "-", "-",
// "-", "-", "-", "", false, "p.png"}. Members left out expect an option that was not given and no
// problem.
struct Outcome {
  int action;
  std::string function = "-", lowerBound = "-", upperBound = "-", parts = "-", theoretical = "-";
  std::string problem = "";
  bool comparison = false;
  std::string picture = "-";
};

struct Case {
  std::vector<std::string> arguments;  // without the program's name
  Outcome outcome;
};

// The line it gives is good until the next call, which replaces the static words its pointers lead
// to.
CommandLine parse(const std::vector<std::string>& arguments) {
  // The words outlive the call, since the line points into them; getopt_long
  // may permute the pointers of argv, never the words.
  static std::vector<std::string> words;
  words = arguments;
  words.insert(words.begin(), "newton");
  std::vector<char*> argv;
  // The pointers are taken after the program's name is inserted, since the insertion moves the
  // words.
  for (std::string& word : words) argv.push_back(word.data());
  // argv ends with a null pointer, as main's does; argc is words.size() and does not count it.
  argv.push_back(nullptr);
  CommandLine line;
  parseCommandLine(static_cast<int>(words.size()), argv.data(), line);
  return line;
}

void expectOutcome(const Case& c) {
  std::string shown;
  // Brackets around each word keep an empty argument visible in a failure message, as " [-f] []".
  for (const std::string& word : c.arguments) shown += " [" + word + "]";
  const CommandLine line = parse(c.arguments);
  EXPECT_EQ(line.action, c.outcome.action) << shown;
  EXPECT_EQ(given(line.function), c.outcome.function) << shown;
  EXPECT_EQ(given(line.lowerBound), c.outcome.lowerBound) << shown;
  EXPECT_EQ(given(line.upperBound), c.outcome.upperBound) << shown;
  EXPECT_EQ(given(line.parts), c.outcome.parts) << shown;
  EXPECT_EQ(given(line.theoretical), c.outcome.theoretical) << shown;
  EXPECT_EQ(std::string(line.problem), c.outcome.problem) << shown;
  EXPECT_EQ(given(line.picture), c.outcome.picture) << shown;
  EXPECT_EQ(line.comparison, c.outcome.comparison) << shown;
}

struct Refusal {
  std::vector<std::string> arguments;
  std::string problem;
};

// The values are taken as words here, not as numbers, so odd ones still make a run. In "-a -1 -b
// -- -n -f -f x" each option takes the next word whatever it looks like: a is "-1", b is "--", the
// parts are "-f", and only the second "-f" names the function x. In "-cfx" the c takes no value
// and the f takes the rest, "x".
TEST(ParseCommandLine, ReadsTheOptionsTheGnuWay) {
  const Case cases[] = {
      {{}, {kStartDialogue}},
      {{"-f", "sen(x)+2"}, {kStartDialogue, "sen(x)+2"}},
      {{"--funzione", "x"}, {kStartDialogue, "x"}},
      {{"--funzione=x^2"}, {kStartDialogue, "x^2"}},
      {{"-fx"}, {kStartDialogue, "x"}},
      {{"--fun=x"}, {kStartDialogue, "x"}},  // a unique abbreviation
      {{"-f", "x", "-a", "0", "-b", "1", "-n", "4"}, {kRunOnce, "x", "0", "1", "4"}},
      {{"--funzione=x", "--inizio=-1", "--fine", "1", "--parti=4", "--teorico", "0.5"},
       {kRunOnce, "x", "-1", "1", "4", "0.5"}},
      // A value that looks like an option is still the value.
      {{"-a", "-1", "-b", "--", "-n", "-f", "-f", "x"}, {kRunOnce, "x", "-1", "--", "-f"}},
      {{"-f", ""}, {kStartDialogue, ""}},
      {{"-f", "x", "-f", "x+1"}, {kStartDialogue, "x+1"}},  // the last one counts
      // Bundled short options, the last one taking the rest or the next word.
      {{"-fx", "-a0", "-b1", "-n4", "-t0.5"}, {kRunOnce, "x", "0", "1", "4", "0.5"}},
      // A list of numbers of parts is one value; the comparison takes none.
      {{"-fx", "-a0", "-b1", "-n", "10,100", "-c"},
       {kRunOnce, "x", "0", "1", "10,100", "-", "", true}},
      {{"-cfx", "-a0", "-b1", "-n4", "--conf"}, {kRunOnce, "x", "0", "1", "4", "-", "", true}},
      {{"-hV"}, {kShowHelp}},
      {{"-Vh"}, {kShowVersion}},
      {{"-h"}, {kShowHelp}},
      {{"--help"}, {kShowHelp}},
      {{"--he"}, {kShowHelp}},
      {{"-V"}, {kShowVersion}},
      {{"--version"}, {kShowVersion}},
      // "--" ends the options: what follows is a stray argument.
      {{"-f", "x", "--"}, {kStartDialogue, "x"}},
      // Help and version act where they stand.
      {{"--help", "--nessuna"}, {kShowHelp}},
      {{"-V", "pippo"}, {kShowVersion}},
      {{"-hz"}, {kShowHelp}},
      {{"-Vz"}, {kShowVersion}},
      // The picture goes with the dialogue and with one run alike.
      {{"-g", "p.png"}, {kStartDialogue, "-", "-", "-", "-", "-", "", false, "p.png"}},
      {{"-fx", "--grafico=dir/p.SVG"}, {kStartDialogue, "x", "-", "-", "-", "-", "", false, "dir/p.SVG"}},
      {{"-fx", "-a0", "-b1", "-n4", "--gr", "p.pdf"}, {kRunOnce, "x", "0", "1", "4", "-", "", false, "p.pdf"}},
  };
  for (const Case& c : cases) expectOutcome(c);
}

// The problem is compared whole, so a change of wording in command_line.cpp has to be made here
// too. "-?" gives the same '?' that getopt_long uses for faults, and is told as an unknown letter
// because optopt holds '?', which kShortOptions lacks. Abbreviations come back as typed: "--teor"
// is not shown as --teorico.
TEST(ParseCommandLine, NamesWhatIsWrong) {
  const Refusal cases[] = {
      {{"--", "-h"}, "argomento non previsto '-h'"},
      {{"--nessuna", "--help"}, "opzione non riconosciuta '--nessuna'"},
      {{"-z"}, "opzione non valida -- 'z'"},
      {{"--funzione=x", "-zV"}, "opzione non valida -- 'z'"},
      {{"-?"}, "opzione non valida -- '?'"},
      {{"--nessuna=3"}, "opzione non riconosciuta '--nessuna'"},
      {{"--f=x"}, "l'opzione '--f' è ambigua"},
      {{"--help=si"}, "l'opzione '--help' non vuole un valore"},
      {{"--vers=2"}, "l'opzione '--vers' non vuole un valore"},
      {{"-f"}, "l'opzione richiede un valore -- 'f'"},
      {{"-f", "x", "-a0", "-b1", "-n"}, "l'opzione richiede un valore -- 'n'"},
      {{"--funzione"}, "l'opzione '--funzione' richiede un valore"},
      {{"-f", "x", "--teor"}, "l'opzione '--teor' richiede un valore"},
      {{"pippo"}, "argomento non previsto 'pippo'"},
      {{"-"}, "argomento non previsto '-'"},
      {{"-f", "sen(x)", "+2"}, "argomento non previsto '+2'"},
      // The options of one run go only with -f, and -a, -b and -n all together.
      {{"-a", "0"}, "-a, -b, -n, -t, -c e --formato valgono solo insieme a -f"},
      {{"-t", "1"}, "-a, -b, -n, -t, -c e --formato valgono solo insieme a -f"},
      {{"-a0", "-b1", "-n4"}, "-a, -b, -n, -t, -c e --formato valgono solo insieme a -f"},
      {{"--confronto"}, "-a, -b, -n, -t, -c e --formato valgono solo insieme a -f"},
      {{"-fx", "-c"}, "per un calcolo senza dialogo servono -a, -b e -n: mancano -a, -b, -n"},
      {{"-fx", "--confronto=si"}, "l'opzione '--confronto' non vuole un valore"},
      {{"-fx", "-a0", "-n4"}, "per un calcolo senza dialogo servono -a, -b e -n: manca -b"},
      {{"-fx", "-b1"}, "per un calcolo senza dialogo servono -a, -b e -n: mancano -a, -n"},
      {{"-fx", "-t1"}, "per un calcolo senza dialogo servono -a, -b e -n: mancano -a, -b, -n"},
      // The picture's format is told by its name, checked before anything runs.
      {{"-g", "p.jpg"}, "il file del grafico 'p.jpg' deve finire in .svg, .png o .pdf"},
      {{"-fx", "-a0", "-b1", "-n4", "-g", "png"}, "il file del grafico 'png' deve finire in .svg, .png o .pdf"},
      {{"-g"}, "l'opzione richiede un valore -- 'g'"},
  };
  for (const Refusal& c : cases) {
    const CommandLine line = parse(c.arguments);
    // The expected problem labels the failure, since the action alone would not tell which case it
    // was.
    EXPECT_EQ(line.action, kUsageError) << c.problem;
    EXPECT_EQ(std::string(line.problem), c.problem);
  }
}

// What one call of answerWithoutRunning gave: its status and the full text of each stream.
struct Answer {
  int status;
  std::string out, err;
};

// Runs the words through parse and answerWithoutRunning as the program would, but with streams
// that write to memory.
Answer answer(const std::vector<std::string>& arguments) {
  const CommandLine line = parse(arguments);
  char* outText = nullptr;
  char* errText = nullptr;
  std::size_t outSize = 0, errSize = 0;
  std::FILE* out = open_memstream(&outText, &outSize);
  std::FILE* err = open_memstream(&errText, &errSize);
  const int status = answerWithoutRunning(line, out, err);
  // open_memstream brings the text pointer and the size up to date on a flush or a close, so the
  // streams are closed before the strings are built. The buffers then belong to the caller, which
  // copies them and frees them.
  std::fclose(out);
  std::fclose(err);
  Answer result{status, std::string(outText, outSize), std::string(errText, errSize)};
  std::free(outText);
  std::free(errText);
  return result;
}

TEST(AnswerWithoutRunning, HelpNamesEveryOptionAndExitStatusOnStandardOutput) {
  const Answer help = answer({"--help"});
  EXPECT_EQ(help.status, kExitDone);
  EXPECT_EQ(help.err, "");
  // rfind from position 0 can match only at the start, so this asks that the help begin with these
  // words.
  EXPECT_EQ(help.out.rfind("Uso: newton", 0), 0u);
  for (const char* option : {"-f, --funzione=TESTO", "-a, --inizio=A", "-b, --fine=B",
                             "-n, --parti=N[,N]...", "-t, --teorico=T", "-g, --grafico=FILE", "-c, --confronto",
                             "-h, --help", "-V, --version",
                             "Stato di uscita:", "  0 ", "  1 ", "  2 ", "Esempi:"}) {
    // The phrases are looked for anywhere in the help, so their order and the text around them may
    // change.
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.out.back(), '\n');
}

TEST(AnswerWithoutRunning, VersionIsTheProgramsNameAndTheBuildsVersion) {
  const Answer version = answer({"-V"});
  EXPECT_EQ(version.status, kExitDone);
  // The expected text uses the same macro as the code, so a new version number needs no change
  // here.
  EXPECT_EQ(version.out, "newton " NEWTON_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

// The first line comes from writeCommandFault and the hint from answerWithoutRunning. Standard
// output must stay empty, so that a program reading the results finds no error text among them.
TEST(AnswerWithoutRunning, UsageErrorIsTwoLinesOnStandardErrorAndStatusTwo) {
  const Answer wrong = answer({"--nessuna"});
  EXPECT_EQ(wrong.status, kExitRefused);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err,
            "newton: opzione non riconosciuta '--nessuna'\n"
            "Prova 'newton --help' per maggiori informazioni.\n");
}

TEST(AnswerWithoutRunning, LeavesTheDialogueAndTheRunToTheProgram) {
  // The first element names its type, which lets the loop's list be deduced; the bare braces after
  // it are converted to the same vector. The three cases are no option, -f alone and a full run.
  for (const auto& arguments :
       {std::vector<std::string>{}, {"-f", "x"}, {"-f", "x", "-a", "0", "-b", "1", "-n", "4"}}) {
    const Answer none = answer(arguments);
    EXPECT_EQ(none.status, kNoAnswer);
    // Joined, the two texts are empty only if neither stream was written to.
    EXPECT_EQ(none.out + none.err, "");
  }
}

}  // namespace
