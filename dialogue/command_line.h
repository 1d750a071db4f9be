#pragma once

#include <cstdio>
#include <string>

// The program's command line, read the GNU way: "--name value" and
// "--name=value", unique abbreviations of long names, bundled short options
// ("-hV"), and "--" to end the options. The reading never prints and never
// exits; what the program does with its outcome is up to the caller.

// What the command line asks for.
constexpr int kStartDialogue = 0;  // no options, or -f alone: the dialogue
constexpr int kRunOnce = 1;        // -f with -a, -b and -n: one run (or one table), no dialogue
constexpr int kShowHelp = 2;
constexpr int kShowVersion = 3;
constexpr int kUsageError = 4;

// Exit statuses of the program.
constexpr int kExitDone = 0;
constexpr int kExitWriteFault = 1;  // standard output could not be written
constexpr int kExitRefused = 2;    // a usage error, a refused function or value

// What the run without the dialogue writes on standard output (--formato).
enum class OutputFormat {
  kText,  // the report, as the report screen shows it
  kCsv,   // one row for each number of parts, with a header line
  kJson,  // one object: the function, a, b and the rows
};

struct CommandLine {
  int action = kStartDialogue;
  // The value words as given, or nullptr for an option not given (for a
  // repeated option the last one counts). They point into argv.
  const char* function = nullptr;     // -f, --funzione
  const char* lowerBound = nullptr;   // -a, --inizio
  const char* upperBound = nullptr;   // -b, --fine
  const char* parts = nullptr;        // -n, --parti
  const char* theoretical = nullptr;  // -t, --teorico
  const char* picture = nullptr;      // -g, --grafico: the file of every run's picture
  // -c, --confronto: the same sums in plain float arithmetic beside the run's.
  bool comparison = false;
  OutputFormat format = OutputFormat::kText;  // --formato
  bool formatGiven = false;
  // For kUsageError: what is wrong, in Italian, without the program's name.
  std::string problem;
};

// Reads argv[1..argc-1]. -h and -V act where they stand, as if the program
// had left there: a fault after them is not looked at, one before them wins.
// The permutation of getopt_long may reorder argv's pointers.
void parseCommandLine(int argc, char** argv, CommandLine& line);

// Answers a command line that needs no run: the help or the version on out
// (status 0), or the usage error on err (status 2). Gives the exit status, or
// kNoAnswer when the program is to go on to the dialogue or the run.
constexpr int kNoAnswer = -1;
int answerWithoutRunning(const CommandLine& line, std::FILE* out, std::FILE* err);

// Writes "newton: " and problem as one line on err: every fault that ends the
// program before it runs is reported this way.
void writeCommandFault(std::FILE* err, const char* problem);
