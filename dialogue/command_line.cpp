/*
 * Turns argv into a CommandLine record and answers the cases that need no run. parseCommandLine
 * lets getopt_long split the words, keeps pointers to the values, then checks stray words, the
 * picture's name and the combination of options, in that order. The first fault ends the reading:
 * setProblem stores its text and kUsageError together. answerWithoutRunning later turns the action
 * into output and an exit status, or gives kNoAnswer. The option tables serve both getopt_long and
 * the wording of faults.
 */
#include "dialogue/command_line.h"

#include <getopt.h>

#include <cstring>
#include <string>
#include <string_view>

#include "base/shown_value.h"
#include "picture/picture_format.h"

#ifndef NEWTON_VERSION
#error "NEWTON_VERSION must come from the build (project version)"
#endif

namespace {

// --formato has no short form: its code lies beyond every letter.
constexpr int kFormatOption = 256;

// The null flags make getopt_long return the last field, so a long name and its letter reach the
// same case in parseCommandLine. The row of nulls ends the table, for getopt_long and for the loop
// in longNamesStartingWith, and must stay last.
const option kLongOptions[] = {
    {"funzione", required_argument, nullptr, 'f'},
    {"inizio", required_argument, nullptr, 'a'},
    {"fine", required_argument, nullptr, 'b'},
    {"parti", required_argument, nullptr, 'n'},
    {"teorico", required_argument, nullptr, 't'},
    {"grafico", required_argument, nullptr, 'g'},
    {"confronto", no_argument, nullptr, 'c'},
    {"formato", required_argument, nullptr, kFormatOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' makes getopt_long tell a missing value (':') from an
// unknown option ('?').
const char kShortOptions[] = ":f:a:b:n:t:g:chV";

const char kUsage[] =
    "Uso: newton [OPZIONE]...\n"
    "Calcola l'integrale definito di una funzione di x con le somme dei rettangoli.\n"
    "Senza opzioni avvia il dialogo: si compone f(x) con i 24 elementi della\n"
    "tavolozza, poi si danno l'intervallo [a, b], il numero di parti e, se lo si\n"
    "conosce, il valore teorico dell'integrale.\n"
    "\n"
    "  -f, --funzione=TESTO  f(x) scritta come testo: le cifre, x, + - * / ^,\n"
    "                        sen( cos( tan( rad( ln( e le parentesi; gli spazi\n"
    "                        tra gli elementi non contano. Da sola avvia il\n"
    "                        dialogo con la funzione già inserita\n"
    "  -a, --inizio=A        estremo inferiore dell'intervallo\n"
    "  -b, --fine=B          estremo superiore dell'intervallo, maggiore di A\n"
    "  -n, --parti=N[,N]...  numero di parti in cui dividere l'intervallo, un\n"
    "                        intero da 1 a 1000000000; con un elenco\n"
    "                        (10,100,1000) si ottiene una tabella, una riga per\n"
    "                        ogni numero\n"
    "  -t, --teorico=T       valore teorico dell'integrale, per l'errore\n"
    "                        percentuale (facoltativo)\n"
    "  -g, --grafico=FILE    disegna anche f(x) e i rettangoli delle due somme,\n"
    "                        sovrascrivendo FILE, che deve finire in .svg, .png o\n"
    "                        .pdf; con un elenco di parti disegna la tabella\n"
    "  -c, --confronto       accanto ai risultati mostra le stesse somme fatte in\n"
    "                        aritmetica float: le ascisse x <- x + passo in\n"
    "                        float, i valori sommati in un float nel loro ordine,\n"
    "                        e quante ascisse prende quel cammino invece delle\n"
    "                        n + 1 esatte\n"
    "      --formato=FORMATO come scrivere i risultati senza dialogo: testo (il\n"
    "                        resoconto), csv o json, una riga per numero di\n"
    "                        parti, per un programma che li legga\n"
    "  -h, --help            mostra questo aiuto ed esce\n"
    "  -V, --version         mostra la versione ed esce\n"
    "\n"
    "Con -f, -a, -b e -n (e -t, se si vuole) il programma fa un solo calcolo\n"
    "senza dialogo e ne scrive il resoconto sullo standard output; -a, -b, -n,\n"
    "-t, -c e --formato vanno usate solo insieme a -f. Ogni riga di una tabella dà\n"
    "gli stessi risultati del calcolo singolo con quel numero di parti. Se la\n"
    "funzione o un valore vengono rifiutati, il motivo è scritto sullo standard\n"
    "error.\n"
    "\n"
    "Come si scrive f(x): il testo si calcola rigorosamente da sinistra a destra,\n"
    "senza precedenze tra le operazioni (2+3*4 vale 20), e sono le parentesi a\n"
    "decidere l'ordine: 2+(3*4) vale 14. Una x che segue un segno di operazione va\n"
    "tra parentesi, come in 2*(x) o 1/(x), e dopo una x o una parentesi chiusa non\n"
    "può venire una parentesi aperta: si scrive l'operazione, come in (x)*(x+1).\n"
    "Gli angoli di sen, cos e tan sono in radianti, rad è la radice quadrata.\n"
    "\n"
    "Eccesso è la somma dei rettangoli con l'altezza nel punto di destra, Difetto\n"
    "quella con l'altezza nel punto di sinistra, Medio la loro media, che è la\n"
    "regola dei trapezi.\n"
    "\n"
    "Stato di uscita:\n"
    "  0  nessun errore\n"
    "  1  un errore di lettura o di scrittura\n"
    "  2  opzioni sbagliate, oppure una funzione o un valore rifiutati\n"
    "\n"
    "Esempi:\n"
    "  newton -f 'sen(x)+2' -a 0 -b 1 -n 4\n"
    "  newton --funzione='x^2' --inizio=0 --fine=3 --parti=1000 --teorico=9\n"
    "  newton -f 'sen(x)+2' -a 0 -b 1 -n 10,100,1000,10000000 --confronto\n"
    "  newton -f 'sen(x)+2' -a 0 -b 1 -n 10 -g somme.png\n"
    "  newton -f '2*(x)' -a 0 -b 1 -n 10,100,1000 --formato=csv\n";

void setProblem(CommandLine& line, const std::string& problem) {
  line.problem = problem;
  line.action = kUsageError;
}

// format with its "%s" standing for what the user typed, as messages show
// values (base/shown_value.h).
void setProblem(CommandLine& line, const char* format, std::string_view typed) {
  // The format must contain "%s": without it find gives npos and replace throws std::out_of_range.
  // Only the first "%s" is filled, and the inserted text is not searched again.
  std::string problem = format;
  problem.replace(problem.find("%s"), 2, shownValue(typed));
  setProblem(line, problem);
}

// The long name that was typed, without "--" and without "=value".
std::string_view typedLongName(const char* argument) {
  // The argument must begin with "--". For "--nessuna=3" strcspn counts the 7 characters before
  // '=', giving "nessuna"; without '=' it counts to the end of the word.
  const char* start = argument + 2;
  return std::string_view(start, std::strcspn(start, "="));
}

// getopt_long reports unknown and ambiguous names alike, with optopt 0, so the prefixes are
// counted again here. "f" begins funzione, fine and formato and counts 3; "nessuna" counts 0.
int longNamesStartingWith(std::string_view name) {
  int count = 0;
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    if (std::string_view(o->name).substr(0, name.size()) == name) ++count;
  }
  return count;
}

bool isLongOption(const char* argument) { return std::strncmp(argument, "--", 2) == 0; }

// The ':' marks in kShortOptions are not letters. strchr also finds 0, at the string's end, so
// describeBadOption tests for 0 itself.
bool isOptionLetter(int c) { return c != ':' && std::strchr(kShortOptions, c) != nullptr; }

// getopt_long gave '?': an unknown short option (optopt holds its letter), a
// long name that is unknown or ambiguous (optopt 0), or a long option given a
// value it does not take (optopt holds that option's letter). In the last two
// cases getopt_long has already moved past the argument.
void describeBadOption(CommandLine& line, const char* argument) {
  // In a bundle such as "-zV" getopt_long stops at the z without leaving the word, so argument is
  // then the word before it. This case takes its text from optopt alone and must come before
  // argument is read as a long name.
  if (optopt != 0 && !isOptionLetter(optopt)) {
    const char letter = static_cast<char>(optopt);
    setProblem(line, "opzione non valida -- '%s'", std::string_view(&letter, 1));
    return;
  }
  const std::string_view name = typedLongName(argument);
  const int matches = longNamesStartingWith(name);
  // A known letter in optopt means the name was recognised and only its value is wrong. "--vers=2"
  // is reported as '--vers', the way it was typed.
  if (optopt != 0) {
    setProblem(line, "l'opzione '--%s' non vuole un valore", name);
  } else if (matches > 1) {
    setProblem(line, "l'opzione '--%s' è ambigua", name);
  } else {
    setProblem(line, "opzione non riconosciuta '--%s'", name);
  }
}

void describeMissingValue(CommandLine& line, const char* argument) {
  // The long form must be told apart first: for --formato optopt is 256, which does not fit the
  // char of the other branch. A missing value means the option was the last word, so argument is
  // that word.
  if (isLongOption(argument)) {
    setProblem(line, "l'opzione '--%s' richiede un valore", typedLongName(argument));
  } else {
    const char letter = static_cast<char>(optopt);
    setProblem(line, "l'opzione richiede un valore -- '%s'", std::string_view(&letter, 1));
  }
}

// The word must match exactly, in lower case. On false the problem is already set and
// parseCommandLine stops.
bool readFormat(const char* word, CommandLine& line) {
  const std::string_view name = word;
  if (name == "testo") {
    line.format = OutputFormat::kText;
  } else if (name == "csv") {
    line.format = OutputFormat::kCsv;
  } else if (name == "json") {
    line.format = OutputFormat::kJson;
  } else {
    setProblem(line, "formato sconosciuto '%s': si scrive testo, csv o json", name);
    return false;
  }
  // kText is also the default, so format alone could not show that "--formato=testo" was given
  // without -f.
  line.formatGiven = true;
  return true;
}

// Which of the options that make one run are there, and whether they go
// together: all of -a, -b and -n with -f, or none of -a, -b, -n and -t.
void checkRunOptions(CommandLine& line) {
  // line.picture is not among them: -g goes with the dialogue as well as with a run, so it does
  // not call for -a, -b and -n.
  const bool anyRunValue = line.lowerBound || line.upperBound || line.parts || line.theoretical ||
                           line.comparison || line.formatGiven;
  if (!anyRunValue) return;
  if (line.function == nullptr) {
    setProblem(line, "-a, -b, -n, -t, -c e --formato valgono solo insieme a -f");
    return;
  }
  std::string missing;
  int count = 0;
  const char* const names[] = {"-a", "-b", "-n"};
  const char* const values[] = {line.lowerBound, line.upperBound, line.parts};
  for (int k = 0; k < 3; ++k) {
    if (values[k] != nullptr) continue;
    // count++ gives the count before this name, so commas start at the second one. "-fx -b1" ends
    // with "-a, -n", count 2 and the plural "mancano"; one missing name gives "manca".
    if (count++ > 0) missing += ", ";
    missing += names[k];
  }
  if (count == 0) {
    line.action = kRunOnce;
    return;
  }
  setProblem(line, std::string("per un calcolo senza dialogo servono -a, -b e -n: ") +
                       (count == 1 ? "manca " : "mancano ") + missing);
}

}  // namespace

// The order of the checks decides which fault is reported. "-a 0 pippo" breaks two rules, but the
// stray word is found before checkRunOptions looks for -f, so 'pippo' is named.
void parseCommandLine(int argc, char** argv, CommandLine& line) {
  line = CommandLine{};
  optind = 0;  // glibc: start afresh, forgetting a bundle left half read
  opterr = 0;  // the messages are ours, in Italian
  for (;;) {
    const int option = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case 'f':
        // optarg points into argv, at the next word or inside the same one as in "-fx", so the
        // words must outlive line.
        line.function = optarg;
        break;
      case 'a':
        line.lowerBound = optarg;
        break;
      case 'b':
        line.upperBound = optarg;
        break;
      case 'n':
        line.parts = optarg;
        break;
      case 't':
        line.theoretical = optarg;
        break;
      case 'g':
        line.picture = optarg;
        break;
      case 'c':
        line.comparison = true;
        break;
      case kFormatOption:
        if (!readFormat(optarg, line)) return;
        break;
      case 'h':
        line.action = kShowHelp;
        return;
      case 'V':
        line.action = kShowVersion;
        return;
      case ':':
        describeMissingValue(line, argv[optind - 1]);
        return;
      default:
        describeBadOption(line, argv[optind - 1]);
        return;
    }
  }
  // getopt_long moves words that are not options behind the options, so after the loop the first
  // stray word stands at optind.
  if (optind < argc) {
    setProblem(line, "argomento non previsto '%s'", argv[optind]);
    return;
  }
  // This holds for the dialogue too, so a name with another ending is refused before any question
  // is asked.
  if (line.picture != nullptr && pictureFormatOf(line.picture) == kPictureUnsupported) {
    setProblem(line, "il file del grafico '%s' deve finire in .svg, .png o .pdf", line.picture);
    return;
  }
  checkRunOptions(line);
}

int answerWithoutRunning(const CommandLine& line, std::FILE* out, std::FILE* err) {
  switch (line.action) {
    case kShowHelp:
      std::fputs(kUsage, out);
      return kExitDone;
    case kShowVersion:
      std::fputs("newton " NEWTON_VERSION "\n", out);
      return kExitDone;
    case kUsageError:
      writeCommandFault(err, line.problem.c_str());
      std::fputs("Prova 'newton --help' per maggiori informazioni.\n", err);
      return kExitRefused;
    default:
      // kStartDialogue and kRunOnce end here with nothing written. kNoAnswer is -1, apart from the
      // exit statuses 0 to 2.
      return kNoAnswer;
  }
}

void writeCommandFault(std::FILE* err, const char* problem) {
  // The text is an argument and not the format, so a percent sign the user typed is printed as it
  // is.
  std::fprintf(err, "newton: %s\n", problem);
}
