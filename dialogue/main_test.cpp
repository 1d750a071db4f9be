// The built program, driven as a person or a script drives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/pty_session.h"
#include "testing/scratch_folder.h"

namespace {

struct ProgramRun {
  std::string output;
  int status;
};

// Runs the program with typed as its whole standard input, through pipes.
ProgramRun runThroughPipe(const std::string& typed) {
  char inputPath[] = "/tmp/newton-in-XXXXXX";
  char outputPath[] = "/tmp/newton-out-XXXXXX";
  int in = mkstemp(inputPath);
  int out = mkstemp(outputPath);
  EXPECT_EQ(write(in, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  close(in);
  close(out);
  std::string command = std::string("cat ") + inputPath + " | " NEWTON_BINARY " | cat > " +
                        outputPath;
  int status = std::system(command.c_str());
  std::ifstream file(outputPath, std::ios::binary);
  std::stringstream shown;
  shown << file.rdbuf();
  unlink(inputPath);
  unlink(outputPath);
  return {shown.str(), WEXITSTATUS(status)};
}

const std::string kClear = "\x1b[H\x1b[2J";
const std::string kMenu = kClear +
    "\t\t METODO DI NEWTON PER L'INTEGRAZIONE NUMERICA\n\n"
    "\t1)Inserimento della funzione.\n"
    "\t2)Risoluzione Tramite metodo di Newton -Rettangoli.\n"
    "\t3)Termina Programma.\n"
    "\nQuale opzione vuoi eseguire:";

// The palette screen of the function entry, with the counts and the text.
std::string palette(int open, int close, const std::string& text) {
  return kClear + "\n\t\tMenù inserimento\n\n" +
         "  Attenzione alle parentesi.  Aperte: " + std::to_string(open) +
         " Chiuse: " + std::to_string(close) + "\n" +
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
         "\n\n\t f(x)= " + text + "\n\nQuale elemento vuoi inserire:";
}

// One integration run of "x" on [0, 1] with a theoretical value of 0.5.
std::string integrationOfX(const std::string& step, const std::string& eccesso,
                           const std::string& difetto, const std::string& error) {
  return "\nInserisci  a-->" + kClear + "\n\na =0\n\nInserisci  b(N.B.  b > a) -->" + kClear +
         "\n\nIntegrale definito da \na =0\nb =1" +
         "\n\nInserisci il numero di parti in cui vuoi dividere l'intervallo:-->" +
         "\n\nConosci il valore teorico dell'integrale?\n1. Sì   2. No  --->  " +
         "\n\nInserisci  il valore teorico dell'integrale-->" + kClear +
         "\n\n   L'integrale definito da 0 a 1 di\n\n x" +
         "\n\n  Utilizzando un passo uguale a " + step +
         "\n\nIntegrale definito per Eccesso =" + eccesso +
         "\n\nIntegrale definito per Difetto =" + difetto + "\n\nIntegrale Medio =0.5" +
         "\n\nIntegrale inserito dall'utente =0.5\n\nErrore Riscontrato =" + error;
}

}  // namespace

TEST(Program, EntersAFunctionThroughAPipe) {
  ProgramRun run = runThroughPipe("1\n17\n11\n22\n12\n2\n24\n3\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kMenu + palette(0, 0, "") + palette(1, 0, "sen(") +
                            palette(1, 0, "sen(x") + palette(1, 1, "sen(x)") +
                            palette(1, 1, "sen(x)+") + palette(1, 1, "sen(x)+2") + kMenu +
                            "\n\nArrivederci e Grazie");
}

TEST(Program, TheRoadOfOneRequestThroughAPipe) {
  ProgramRun run = runThroughPipe(
      "1\n11\n24\n"
      "2\n0\n1\n4\n1\n0.5\n"
      "2\n0\n1\n3\n1\n0.5\n"
      "3\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kMenu + palette(0, 0, "") + palette(0, 0, "x") + kMenu +
                            integrationOfX("0.25", "0.625", "0.375", "0") + kMenu +
                            integrationOfX("0.333333", "0.666667", "0.333333", "3.973643e-06") +
                            kMenu + "\n\nArrivederci e Grazie");
}

TEST(Program, ShortSessionThroughAPipe) {
  ProgramRun run = runThroughPipe("abc\n4\n2\n3\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kMenu + "Valore non valido" + kMenu + "Valore non supportato" + kMenu +
                            "\n\n\tDevi prima inserire la funzione!!" + kMenu +
                            "\n\nArrivederci e Grazie");
}

TEST(Program, EndOfInputEndsTheProgramWithStatusZero) {
  for (const char* typed : {"", "4", "4\n", "abc "}) {
    ProgramRun run = runThroughPipe(typed);
    EXPECT_EQ(run.status, 0) << typed;
  }
  EXPECT_EQ(runThroughPipe("").output, kMenu);
}

TEST(Program, KeyWaitOnATerminalIsNotEchoedAndTheModeComesBack) {
  PtySession session(NEWTON_BINARY);
  ASSERT_TRUE(session.waitFor("eseguire:"));
  session.type("2\n");
  ASSERT_TRUE(session.waitFor("funzione!!"));
  for (int i = 0; i < 200 && session.echoAndLineMode(); ++i) usleep(10000);
  EXPECT_FALSE(session.echoAndLineMode());
  // Bytes that arrive while the wait is taking what was typed ahead of it
  // count as typed ahead: the key is typed once the wait is waiting.
  ASSERT_TRUE(session.waitUntilReadingInput());
  std::size_t before = session.shown().size();
  session.type("q");
  ASSERT_TRUE(session.waitFor("eseguire:", 5000, before));
  EXPECT_EQ(session.shown().find('q', before), std::string::npos);
  EXPECT_TRUE(session.echoAndLineMode());
  session.type("3\n");
  ASSERT_TRUE(session.waitFor("Grazie"));
  ASSERT_TRUE(session.waitUntilReadingInput());
  session.type(" ");
  int status = session.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The shell's prompt will start a line of its own.
  EXPECT_EQ(session.shown().substr(session.shown().size() - 8), "Grazie\r\n");
}

namespace {

// An interactive POSIX shell on a pseudo-terminal, with job control, into
// which a test types commands as a person would.
class ShellSession {
 public:
  ShellSession()
      : pty_([] {
          setenv("PS1", "sh$ ", 1);
          unsetenv("ENV");
          execl("/bin/sh", "sh", "-i", static_cast<char*>(nullptr));
          return 127;
        }) {}
  PtySession& pty() { return pty_; }

  // Types a command line and waits for the shell's next prompt.
  bool run(const std::string& line) {
    std::size_t from = pty_.shown().size();
    pty_.type(line + "\n");
    return pty_.waitFor("sh$ ", 5000, from);
  }
  // Whether the shell finds its terminal in line mode with echo, as stty
  // says (a shell that edits lines itself puts that mode back for it).
  bool lineModeWithEcho() {
    std::size_t from = pty_.shown().size();
    if (!run("stty -a")) return false;
    std::istringstream words(pty_.shown().substr(from));
    bool icanon = false;
    bool echo = false;
    for (std::string word; words >> word;) {
      if (!word.empty() && word.back() == ';') word.pop_back();
      if (word == "icanon") icanon = true;
      if (word == "echo") echo = true;
    }
    return icanon && echo;
  }
  // Waits until the program in the foreground takes keys one at a time.
  bool waitForKeyMode() {
    for (int i = 0; i < 300; ++i) {
      if (!pty_.echoAndLineMode()) return true;
      usleep(10000);
    }
    return false;
  }

 private:
  PtySession pty_;
};

}  // namespace

// Ctrl-Z at a key wait, under a shell that does not repair the terminal:
// the shell gets its mode back, fg gives the key wait its own again. A job
// stopped where it could not put the mode back (SIGSTOP) and then killed
// puts it back from the background, and ends.
TEST(Program, AKeyWaitStoppedAndContinuedOrKilledUnderAShell) {
  ShellSession shell;
  PtySession& pty = shell.pty();
  ASSERT_TRUE(pty.waitFor("sh$ "));

  ASSERT_TRUE(shell.run("stty -a >/dev/null"));  // the shell is ready for a job
  pty.type(NEWTON_BINARY "\n");
  ASSERT_TRUE(pty.waitFor("eseguire:"));
  pty.type("2\n");
  ASSERT_TRUE(pty.waitFor("funzione!!"));
  ASSERT_TRUE(shell.waitForKeyMode());
  std::size_t from = pty.shown().size();
  pty.type("\x1a");  // Ctrl-Z
  ASSERT_TRUE(pty.waitFor("Stopped", 5000, from));
  ASSERT_TRUE(pty.waitFor("sh$ ", 5000, from));
  EXPECT_TRUE(shell.lineModeWithEcho()) << pty.shown().substr(from);

  from = pty.shown().size();
  pty.type("fg\n");
  ASSERT_TRUE(pty.waitFor(NEWTON_BINARY "\r\n", 5000, from));
  ASSERT_TRUE(shell.waitForKeyMode());
  // The job's leader is the program itself.
  ASSERT_TRUE(pty.waitUntilReadingInput(pty.foregroundGroup()));
  from = pty.shown().size();
  pty.type("q");  // one key, no Enter
  ASSERT_TRUE(pty.waitFor("eseguire:", 5000, from)) << pty.shown().substr(from);
  EXPECT_EQ(pty.shown().find('q', from), std::string::npos);

  pty.type("2\n");
  ASSERT_TRUE(pty.waitFor("funzione!!", 5000, from));
  ASSERT_TRUE(shell.waitForKeyMode());
  from = pty.shown().size();
  ASSERT_GT(pty.foregroundGroup(), 0);
  kill(-pty.foregroundGroup(), SIGSTOP);
  ASSERT_TRUE(pty.waitFor("Stopped", 5000, from));
  ASSERT_TRUE(pty.waitFor("sh$ ", 5000, from));
  EXPECT_FALSE(pty.echoAndLineMode());  // still the key wait's
  // Some shells continue a job they kill, others leave that to the user.
  ASSERT_TRUE(shell.run("kill %1; kill -CONT %1 2>/dev/null"));
  bool ended = false;
  for (int i = 0; i < 50 && !ended; ++i) ended = shell.run("") && pty.waitFor("Terminated", 100, from);
  EXPECT_TRUE(ended) << pty.shown().substr(from);
  EXPECT_TRUE(shell.lineModeWithEcho()) << pty.shown().substr(from);
  pty.type("exit\n");
  pty.wait();
}

namespace {

// Runs command (with the program's path as $0) through sh; gives its exit
// status and what the program wrote to standard error.
ProgramRun runInShell(const std::string& command) {
  char errorPath[] = "/tmp/newton-err-XXXXXX";
  close(mkstemp(errorPath));
  std::string line = "sh -c '" + command + "' " NEWTON_BINARY " 2>" + errorPath;
  int status = std::system(line.c_str());
  std::ifstream file(errorPath, std::ios::binary);
  std::stringstream error;
  error << file.rdbuf();
  unlink(errorPath);
  return {error.str(), WEXITSTATUS(status)};
}

}  // namespace

TEST(Program, InputAndOutputThatFailGiveOneLineAndStatusOne) {
  struct Case {
    const char* command;
    const char* reason;
  };
  for (Case c : {Case{"echo 3 | \"$0\" >/dev/full", "spazio esaurito sul dispositivo"},
                 Case{"echo 3 | \"$0\" >&-", "il canale è chiuso"},
                 Case{"\"$0\" </tmp >/dev/null", "è una cartella"},
                 Case{"\"$0\" <&- >/dev/null", "il canale è chiuso"}}) {
    ProgramRun run = runInShell(c.command);
    EXPECT_EQ(run.status, 1) << c.command;
    EXPECT_EQ(run.output.rfind("newton: ", 0), 0u) << c.command << ": " << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.command << ": " << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << c.command << ": " << run.output;
  }
}

// A reader that goes away ends the program as it ends a filter: by SIGPIPE
// at its default, and where SIGPIPE was ignored when it started, with one
// line and status 1; in the dialogue and in one run alike. The reader has
// closed the pipe before the program starts.
TEST(Program, AClosedPipeEndsItByTheSignalOrWithOneLine) {
  const char* const runs[] = {"echo 3 | \"$0\"", "\"$0\" -f x -a 0 -b 1 -n 1000000"};
  const std::string closed = "newton: errore di scrittura sullo standard output: nessuno legge più l'uscita "
                             "(la pipe è chiusa)\n";
  for (const char* run : runs) {
    for (bool ignored : {false, true}) {
      const std::string command = std::string(ignored ? "trap \"\" PIPE; " : "") + "{ sleep 0.1; " + run +
                                  "; echo \"status $?\" >&2; } | { exec 0<&-; sleep 0.4; }";
      const ProgramRun shown = runInShell(command.c_str());
      EXPECT_EQ(shown.output, ignored ? closed + "status 1\n" : "status 141\n") << command;
    }
  }
}

// Descriptors left non-blocking by another program: the input arrives late
// and the output is read late, and the dialogue is the same as with
// blocking ones.
TEST(Program, NonBlockingPipesGiveTheWholeDialogue) {
  std::string typed;
  for (int i = 0; i < 600; ++i) typed += "4\n";  // more output than a pipe holds
  typed += "3\n";
  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  fcntl(in[0], F_SETFL, fcntl(in[0], F_GETFL) | O_NONBLOCK);
  fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
  pid_t child = fork();
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[1]);
    close(out[0]);
    execl(NEWTON_BINARY, NEWTON_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  usleep(100000);  // the program finds no input yet
  std::size_t half = typed.size() / 2;
  ASSERT_EQ(write(in[1], typed.data(), half), static_cast<ssize_t>(half));
  usleep(100000);  // and its output finds no reader
  ASSERT_EQ(write(in[1], typed.data() + half, typed.size() - half),
            static_cast<ssize_t>(typed.size() - half));
  close(in[1]);
  std::string shown;
  char chunk[4096];
  for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;) shown.append(chunk, got);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string expected = runThroughPipe(typed).output;
  EXPECT_GT(expected.size(), 65536u);
  EXPECT_EQ(shown.size(), expected.size());
  EXPECT_TRUE(shown == expected);
}

// Words and numbers at their limits, typed into the real program.
TEST(ProgramLimits, WordsAroundTheBufferSize) {
  const std::string fits = std::string(48, '0') + "1";       // 49 characters: option 1
  const std::string tooLong = std::string(49, '0') + "1";    // 50: not a number
  const std::string longer = std::string(50, '0') + "1";     // 51: not a number
  ProgramRun run = runThroughPipe(tooLong + "\n" + longer + "\n" + fits + "\n24\n11\n24\n3\n");
  EXPECT_EQ(run.status, 0);
  const std::string termina =
      "\n\nLa funzione deve essere composta da almeno un elemento. Premere ENTER";
  EXPECT_EQ(run.output, kMenu + "Valore non valido" + kMenu + "Valore non valido" + kMenu +
                            palette(0, 0, "") + termina + palette(0, 0, "") + palette(0, 0, "x") +
                            kMenu + "\n\nArrivederci e Grazie");
}

TEST(ProgramLimits, ControlBytesAndInvalidUtf8MakeAWordInvalid) {
  ProgramRun run = runThroughPipe(std::string("1\0" "2\n\xff" "1\n1\xc3\n3\n", 11));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kMenu + "Valore non valido" + kMenu + "Valore non valido" + kMenu +
                            "Valore non valido" + kMenu + "\n\nArrivederci e Grazie");
}

TEST(ProgramLimits, SignedZerosAndLeadingZerosAtEveryQuestion) {
  const std::string one = "00000000000000000001";
  ProgramRun run = runThroughPipe("-0\n+0.\n" + one + "\n-0\n+0.\n" + one + "\n24\n" +  // menu, palette
                                  "2\n-0\n+0.\n" + one + "\n" +                        // a and b
                                  "-0\n+0.\n" + one + "\n" +                           // parts
                                  "-0\n+0.\n" + one + "\n-0\n" +                       // yes/no, value
                                  "3\n");
  EXPECT_EQ(run.status, 0);
  const std::string& out = run.output;
  const std::string unsupported = "Valore non supportato";
  std::size_t count = 0;
  for (std::size_t at = out.find(unsupported); at != std::string::npos;
       at = out.find(unsupported, at + 1))
    ++count;
  EXPECT_EQ(count, 6u) << out;  // -0 and +0. at the menu, the palette and the yes/no question
  EXPECT_NE(out.find(palette(0, 0, "1")), std::string::npos);
  EXPECT_NE(out.find("\n\na =0\n\nInserisci  b(N.B.  b > a) -->\nb deve essere maggiore di a"),
            std::string::npos);
  EXPECT_NE(out.find("\nIl numero di parti deve essere maggiore di 0\n\nInserisci il numero di parti in cui "
                     "vuoi dividere l'intervallo:-->\nIl numero di parti deve essere maggiore di 0"),
            std::string::npos);
  EXPECT_NE(out.find("L'integrale definito da 0 a 1 di\n\n 1\n\n  Utilizzando un passo uguale a 1"
                     "\n\nIntegrale definito per Eccesso =1\n\nIntegrale definito per Difetto =1"
                     "\n\nIntegrale Medio =1\n\nIntegrale inserito dall'utente =0"
                     "\n\nErrore Riscontrato =non calcolabile (valore teorico nullo)"),
            std::string::npos)
      << out;
}

TEST(ProgramLimits, FortyDigitNumbersAsBoundsAndParts) {
  std::string forty(40, '0');  // 1e39; built so, GCC 12 sees no overlap in the copy
  forty[0] = '1';
  ProgramRun run = runThroughPipe("1\n11\n24\n2\n" + forty + "\n0\n" + forty + "\n1\n" + forty +
                                  "\n4\n2\n3\n");
  EXPECT_EQ(run.status, 0);
  const std::string outOfRange = "\nValore fuori dall'intervallo consentito";
  EXPECT_NE(run.output.find("\nInserisci  a-->" + outOfRange + "\nInserisci  a-->"),
            std::string::npos);
  EXPECT_NE(run.output.find("-->" + outOfRange + "\n\na =0"), std::string::npos);
  EXPECT_NE(run.output.find("l'intervallo:-->\nIl numero di parti non può superare 1000000000\n\nInserisci"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("uguale a 0.25\n\nIntegrale definito per Eccesso =0.625"), std::string::npos);
}

namespace {

// A terminal multiplexer renders the program's output into a real screen,
// so a test can read the screen a person would see. Each screen has a server
// of its own, so that test runs side by side, and a screen made while the
// last one's server is still shutting down, do not meet.
class TmuxScreen {
 public:
  // Runs command (the program by default) in a terminal of rows lines.
  explicit TmuxScreen(int rows, const std::string& command = NEWTON_BINARY)
      : socket_("/tmp/newton-tmux-" + std::to_string(getpid()) + "-" + std::to_string(++made_)) {
    available_ = std::system("command -v tmux >/dev/null 2>&1") == 0;
    if (!available_) return;
    run("new-session -d -s newton -x 120 -y " + std::to_string(rows) + " " + command);
  }
  ~TmuxScreen() {
    if (!available_) return;
    run("kill-server 2>/dev/null");
    unlink(socket_.c_str());
  }
  bool available() const { return available_; }
  void type(const std::string& keys) { run("send-keys -t newton " + keys); }
  // Sends signal to the program, wherever in the terminal's session it runs.
  void signalProgram(const char* signal) {
    run(std::string("run-shell 'pkill -") + signal + " -x -s #{pane_pid} newton'");
  }
  // The visible screen.
  std::string screen() { return capture(""); }
  // The lines that scrolled out of view and the screen.
  std::string history() { return capture("-S - "); }
  // Waits until the screen shows text; false after timeoutMs.
  bool waitFor(const std::string& text, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
      if (screen().find(text) != std::string::npos) return true;
      usleep(20000);
    }
    return false;
  }

 private:
  std::string capture(const std::string& range) {
    char path[] = "/tmp/newton-screen-XXXXXX";
    close(mkstemp(path));
    run("capture-pane -p " + range + "-t newton > " + std::string(path));
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    unlink(path);
    return text.str();
  }
  void run(const std::string& command) {
    int status = std::system(("tmux -S " + socket_ + " " + command).c_str());
    (void)status;
  }
  static inline int made_ = 0;
  std::string socket_;
  bool available_ = false;
};

}  // namespace

// A tall terminal, and one so short that the report scrolls. Typing during
// the run (empty lines, a word, a key) shows nothing, the results stay until
// a key is pressed after them, and the typed word is the next answer.
TEST(Program, ALongRunShowsProgressOnATerminalAndErasesIt) {
  for (int rows : {60, 6}) {
    TmuxScreen tmux(rows);
    if (!tmux.available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(tmux.waitFor("eseguire:", 5000));
    // Nine nested functions, sen(cos(tan(sen(cos(tan(sen(cos(tan(x))))))))),
    // in enough parts that the run takes longer than the progress delay on
    // every core of the machine.
    std::string keys = "1 Enter";
    for (int g = 0; g < 3; ++g) keys += " 17 Enter 18 Enter 19 Enter";
    keys += " 11 Enter";
    for (int g = 0; g < 9; ++g) keys += " 22 Enter";
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const long long parts = std::min(1000000000LL, 100000000LL * ((cores + 1) / 2));
    keys += " 24 Enter 2 Enter 0 Enter 1 Enter " + std::to_string(parts) + " Enter 2 Enter";
    tmux.type(keys);
    ASSERT_TRUE(tmux.waitFor("Calcolo in corso:", 60000)) << tmux.screen();
    tmux.type("Enter Enter 3 Enter k");
    ASSERT_TRUE(tmux.waitFor("Integrale Medio =", 300000)) << tmux.screen();
    usleep(300000);
    std::string finished = tmux.history();
    EXPECT_NE(tmux.screen().find("Integrale Medio ="), std::string::npos) << rows;
    std::string report = finished.substr(finished.rfind("L'integrale definito"));
    EXPECT_EQ(report.find("Calcolo"), std::string::npos) << rows << finished;
    EXPECT_EQ(report.find('k'), std::string::npos) << rows << finished;
    const std::size_t step = report.find("  Utilizzando un passo uguale a ");
    ASSERT_NE(step, std::string::npos) << rows << finished;
    EXPECT_EQ(report.find("\n\nIntegrale definito per Eccesso =", step),
              report.find_first_of('\n', step)) << rows << finished;
    tmux.type("q");
    EXPECT_TRUE(tmux.waitFor("Arrivederci e Grazie", 5000)) << rows << tmux.screen();
  }
}

// A signal that ends the program during a long run erases the progress line
// first, so that what the shell writes next stands on a line of its own.
TEST(Program, ASignalDuringTheRunLeavesNoProgressLine) {
  TmuxScreen tmux(20, std::string("\"sh -c '") + NEWTON_BINARY + "; echo ended \\$?; sleep 30'\"");
  if (!tmux.available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(tmux.waitFor("eseguire:", 5000));
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const long long parts = std::min(1000000000LL, 200000000LL * ((cores + 1) / 2));
  std::string keys = "1 Enter";
  for (int g = 0; g < 3; ++g) keys += " 17 Enter 18 Enter 19 Enter";
  keys += " 11 Enter";
  for (int g = 0; g < 9; ++g) keys += " 22 Enter";
  keys += " 24 Enter 2 Enter 0 Enter 1 Enter " + std::to_string(parts) + " Enter 2 Enter";
  tmux.type(keys);
  ASSERT_TRUE(tmux.waitFor("Calcolo in corso:", 60000)) << tmux.screen();
  tmux.signalProgram("TERM");
  ASSERT_TRUE(tmux.waitFor("ended 143", 5000)) << tmux.screen();
  const std::string screen = tmux.screen();
  EXPECT_EQ(screen.find("Calcolo in corso"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\nended 143"), std::string::npos) << screen;
}

namespace {

std::string fileText(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

struct CommandRun {
  std::string out, err;
  int status;
};

// Runs the program with arguments (without its name) and typed as standard
// input; standard output goes to outputPath when one is given (a device, say)
// and is then not recorded.
CommandRun runWithArguments(const std::vector<std::string>& arguments,
                            const std::string& typed = "", const char* outputPath = nullptr) {
  char inputPath[] = "/tmp/newton-in-XXXXXX";
  char outPath[] = "/tmp/newton-out-XXXXXX";
  char errPath[] = "/tmp/newton-err-XXXXXX";
  int in = mkstemp(inputPath);
  int out = mkstemp(outPath);
  int err = mkstemp(errPath);
  EXPECT_EQ(write(in, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  lseek(in, 0, SEEK_SET);
  if (outputPath != nullptr) {
    close(out);
    out = open(outputPath, O_WRONLY);
  }
  std::vector<char*> argv;
  std::vector<std::string> words = arguments;
  words.insert(words.begin(), NEWTON_BINARY);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(in);
  close(out);
  close(err);
  CommandRun run{outputPath == nullptr ? fileText(outPath) : "", fileText(errPath),
                 WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  unlink(inputPath);
  unlink(outPath);
  unlink(errPath);
  return run;
}

// The report screen of the last run in a dialogue's output: from the clear
// before its heading to the clear of the menu that follows.
std::string lastReportScreen(const std::string& output) {
  const std::size_t heading = output.rfind(kClear + "\n\n   L'integrale definito da ");
  if (heading == std::string::npos) return "no report in: " + output;
  const std::size_t start = heading + kClear.size();
  return output.substr(start, output.find(kClear, start) - start);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

struct OneRun {
  std::string function, a, b, parts, theoretical;  // theoretical empty: not known
};

}  // namespace

TEST(OneRun, WritesTheReportScreenOfTheSameRunInTheDialogue) {
  const OneRun cases[] = {
      {"sen(x)+2", "0", "1", "4", ""},
      {"x", "0", "1", "3", "0.5"},
      {"x^2", "-1", "2.5", "7", "3"},
      {"rad(x-1)", "0", "1", "2", "1"},  // every point fails: a message for each
      {"1/(x)", "0", "1", "4", ""},       // only the first point fails
      {"x", "0", "1", "4", "0"},          // no error against a theoretical value of 0
      {"x", "1", "1.00000001", "4", ""},  // b stored equal to a: the step is 0
  };
  for (const OneRun& c : cases) {
    std::vector<std::string> arguments = {"-f", c.function, "-a", c.a, "-b", c.b, "-n", c.parts};
    std::string answers = "2\n" + c.a + "\n" + c.b + "\n" + c.parts + "\n";
    if (c.theoretical.empty()) {
      answers += "2\n";
    } else {
      arguments.insert(arguments.end(), {"-t", c.theoretical});
      answers += "1\n" + c.theoretical + "\n";
    }
    const CommandRun dialogue = runWithArguments({"-f", c.function}, answers + "3\n");
    const CommandRun once = runWithArguments(arguments);
    EXPECT_EQ(once.status, 0) << c.function;
    EXPECT_EQ(once.err, "") << c.function;
    // Where the dialogue tells each failed point, one run tells their
    // number once, after the results.
    std::string screen = lastReportScreen(dialogue.out);
    const std::string failed =
        "\nSi \xC3\xA8 verificato un errore durante i calcoli. Controllare la funzione e {a,b}\n";
    const std::size_t failures = occurrences(screen, failed);
    for (std::size_t at = screen.find(failed); at != std::string::npos; at = screen.find(failed))
      screen.erase(at, failed.size());
    if (failures == 1) screen += "\n\n1 punto con errore, contato 0";
    if (failures > 1) {
      screen += "\n\n";
      screen += std::to_string(failures);
      screen += " punti con errore, contati 0";
    }
    EXPECT_EQ(once.out, screen + "\n") << c.function;
  }
}

TEST(OneRun, FunctionGivenAsTextStartsTheDialogueAsIfItHadBeenTyped) {
  // sen(x)+2 typed at the palette, then one run of it.
  const ProgramRun typed = runThroughPipe("1\n17\n11\n22\n12\n2\n24\n2\n0\n1\n4\n2\n3\n");
  const CommandRun given = runWithArguments({"-f", "sen(x)+2"}, "2\n0\n1\n4\n2\n3\n");
  EXPECT_EQ(given.status, 0);
  EXPECT_EQ(given.err, "");
  // Everything from the menu shown after the entry on is the same; what the
  // typed session has before it is the first menu and the palette screens.
  const std::size_t afterEntry = typed.output.find(kMenu, kMenu.size());
  ASSERT_NE(afterEntry, std::string::npos);
  EXPECT_EQ(typed.output.substr(0, afterEntry), kMenu + palette(0, 0, "") +
                                                    palette(1, 0, "sen(") +
                                                    palette(1, 0, "sen(x") +
                                                    palette(1, 1, "sen(x)") +
                                                    palette(1, 1, "sen(x)+") +
                                                    palette(1, 1, "sen(x)+2"));
  EXPECT_EQ(given.out, typed.output.substr(afterEntry));
}

struct Outcome {
  std::vector<std::string> arguments;
  int status;
  std::string err;  // the whole of standard error
  std::string out;  // the start of standard output
};

TEST(OneRun, EveryExitStatusWithItsMessage) {
  const std::string usage = "Prova 'newton --help' per maggiori informazioni.\n";
  std::string beyondFloat(40, '0');  // 1e39, built as above
  beyondFloat[0] = '1';
  const Outcome cases[] = {
      {{"--help"}, 0, "", "Uso: newton [OPZIONE]...\n"},
      {{"-V"}, 0, "", "newton " NEWTON_VERSION "\n"},
      {{"-fx", "-a0", "-b1", "-n4"}, 0, "", "\n\n   L'integrale definito da 0 a 1 di\n\n x\n"},
      {{"--nessuna"}, 2, "newton: opzione non riconosciuta '--nessuna'\n" + usage, ""},
      {{"-f"}, 2, "newton: l'opzione richiede un valore -- 'f'\n" + usage, ""},
      {{"-f", "x", "y"}, 2, "newton: argomento non previsto 'y'\n" + usage, ""},
      {{"-a0", "-b1", "-n4"}, 2, "newton: -a, -b, -n, -t, -c e --formato valgono solo insieme a -f\n" + usage, ""},
      {{"-fx", "-a0", "-n4"}, 2,
       "newton: per un calcolo senza dialogo servono -a, -b e -n: manca -b\n" + usage, ""},
      // A refused function: no dialogue starts, with or without a run.
      {{"-f", "x+"}, 2,
       "newton: alla fine del testo: La funzione non può terminare con un segno di operazione\n",
       ""},
      {{"-f", "sen x", "-a0", "-b1", "-n4"}, 2,
       "newton: colonna 1: 's' non è un elemento della funzione\n", ""},
      // Refused values, each with the dialogue's reason.
      {{"-fx", "-a", "1e5", "-b1", "-n4"}, 2, "newton: -a '1e5': Valore non valido\n", ""},
      {{"-fx", "-a", beyondFloat, "-b1", "-n4"}, 2,
       "newton: -a '" + beyondFloat + "': Valore fuori dall'intervallo consentito\n", ""},
      {{"-fx", "-a0", "-b", "-0", "-n4"}, 2, "newton: -b '-0': b deve essere maggiore di a\n", ""},
      {{"-fx", "-a0", "-b1", "-n", "0"}, 2,
       "newton: -n '0': Il numero di parti deve essere maggiore di 0\n", ""},
      {{"-fx", "-a0", "-b1", "-n", "2.5"}, 2, "newton: -n '2.5': Il numero di parti deve essere un numero intero\n",
       ""},
      {{"-fx", "-a0", "-b1", "-n", beyondFloat}, 2,
       "newton: -n '" + beyondFloat + "': Il numero di parti non può superare 1000000000\n", ""},
      {{"-fx", "-a0", "-b1", "-n", "4", "-t", ".5"}, 2, "newton: -t '.5': Valore non valido\n",
       ""},
      // Too long for the dialogue's word: refused as the dialogue refuses it.
      {{"-fx", "-a", std::string(49, '0') + "1", "-b1", "-n4"}, 2,
       "newton: -a '" + std::string(49, '0') + "1': Valore non valido\n", ""},
      // A long value is cut in the message, whose reason always shows.
      {{"-fx", "-a", std::string(5000, '9'), "-b1", "-n4"}, 2,
       "newton: -a '" + std::string(64, '9') + "…': Valore non valido\n", ""},
      {{"-fx", "-a0", "-b1", "-n4", "-g", std::string(5000, 'p')}, 2,
       "newton: il file del grafico '" + std::string(64, 'p') + "…' deve finire in .svg, .png o .pdf\n" + usage,
       ""},
      // Every echoed value shows its escapes, never the bytes themselves.
      {{"-fx", "-a", "\x1b[31mX", "-b1", "-n4"}, 2, "newton: -a '\\x1B[31mX': Valore non valido\n", ""},
      {{"-fx", "-a0", "-b1", "-n", "1,\x1b]0;t\a"}, 2, "newton: -n, voce 2 '\\x1B]0;t\\x07': Valore non valido\n",
       ""},
      {{"-fx", "-a0", "-b1", "-n4", "-g", "\x1b]0;x\a.xyz"}, 2,
       "newton: il file del grafico '\\x1B]0;x\\x07.xyz' deve finire in .svg, .png o .pdf\n" + usage, ""},
      {{"--\x1b[2J"}, 2, "newton: opzione non riconosciuta '--\\x1B[2J'\n" + usage, ""},
      {{"-f", "x+\xe2\x80\xae"}, 2, "newton: colonna 3: '\\u202E' non è un elemento della funzione\n", ""},
      // The blanks around a value are skipped, as between typed words.
      {{"-fx", "-a", " 0", "-b", "1\t", "-n", " 4", "-t", " 0.5 "}, 0, "",
       "\n\n   L'integrale definito da 0 a 1 di\n\n x\n"},
      // b above a only before rounding: the step is 0, and so are the sums.
      {{"-fx", "-a1", "-b1.00000001", "-n4"}, 0, "",
       "\n\n   L'integrale definito da 1 a 1 di\n\n x\n\n  Utilizzando un passo uguale a 0\n\n"
       "Integrale definito per Eccesso =0\n"},
      // A picture in a format that is not drawn: refused before anything runs.
      {{"-fx", "-a0", "-b1", "-n4", "-g", "somme.jpg"}, 2,
       "newton: il file del grafico 'somme.jpg' deve finire in .svg, .png o .pdf\n" + usage, ""},
  };
  for (const Outcome& c : cases) {
    std::string shown;
    for (const std::string& word : c.arguments) shown += " [" + word + "]";
    const CommandRun run = runWithArguments(c.arguments, "3\n");
    EXPECT_EQ(run.status, c.status) << shown;
    EXPECT_EQ(run.err, c.err) << shown;
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << shown;
    if (c.out.empty()) {
      EXPECT_EQ(run.out, "") << shown;
    }
  }
}

TEST(OneRun, OutputThatCannotBeWrittenIsAFault) {
  const std::string fault =
      "newton: errore di scrittura sullo standard output: spazio esaurito sul dispositivo\n";
  for (const auto& arguments : {std::vector<std::string>{"--help"}, {"-V"},
                                {"-fx", "-a0", "-b1", "-n4"}, {}, {"-fx"}}) {
    const CommandRun run = runWithArguments(arguments, "3\n", "/dev/full");
    EXPECT_EQ(run.status, 1) << arguments.size();
    EXPECT_EQ(run.err, fault) << arguments.size();
  }
}

namespace {

// The words of a text, split at blanks.
std::vector<std::string> wordsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The number that follows label in a single run's report.
std::string numberAfter(const std::string& report, const std::string& label) {
  const std::size_t at = report.find(label);
  if (at == std::string::npos) return "(no " + label + ")";
  const std::size_t start = at + label.size();
  return report.substr(start, report.find_first_not_of("0123456789.e+-", start) - start);
}


// The words a table row shows for a single run's report, less the number of
// parts, the label and the count of abscissae: the step, Eccesso, Difetto,
// Medio and the error when there is one, then the note of failed points.
std::vector<std::string> singleRunRow(const CommandRun& run) {
  std::vector<std::string> row = {numberAfter(run.out, "Utilizzando un passo uguale a "),
                                  numberAfter(run.out, "Eccesso ="),
                                  numberAfter(run.out, "Difetto ="),
                                  numberAfter(run.out, "Medio =")};
  if (run.out.find("Errore Riscontrato =non calcolabile") != std::string::npos) {
    row.insert(row.end(), {"non", "calcolabile"});
  } else if (run.out.find("Errore Riscontrato =") != std::string::npos) {
    row.push_back(numberAfter(run.out, "Errore Riscontrato ="));
  }
  std::string cells;
  for (const std::string& cell : row) cells += cell + " ";
  // The run tells its failed points after its results, the row beside them.
  const std::size_t note = run.out.find(" con errore, contat");
  if (note != std::string::npos) {
    const std::size_t start = run.out.rfind("\n\n", note) + 2;
    // Appended piece by piece: GCC 12 warns of a string + literal chain here.
    cells += '(';
    cells += run.out.substr(start, run.out.find('\n', start) - start);
    cells += ')';
  }
  return wordsOf(cells);
}

struct ListRun {
  std::string function, a, b, parts, theoretical;  // theoretical empty: not known
  bool comparison;
};

}  // namespace

TEST(PartsTable, EveryRowIsTheSingleRunWithItsNumberOfParts) {
  const ListRun cases[] = {
      {"sen(x)+2", "0", "1", "10,100,1000,10000000", "2.4597", false},
      {"sen(x)+2", "0", "1", "10000000,10", "", true},
      // Whole numbers written in other ways, a point that fails, a float
      // walk that stalls.
      {"x", "0", "1", "3,10,12,4.0,+7.,100000000,4", "0.5", true},
      {"rad(x)", "0", "1", "4,16", "", true},
      {"x^2", "-1", "2.5", "7,+4", "0", false},
  };
  for (const ListRun& c : cases) {
    SCOPED_TRACE(c.function + " on [" + c.a + ", " + c.b + "], -n " + c.parts);
    std::vector<std::string> base = {"-f", c.function, "-a", c.a, "-b", c.b};
    if (!c.theoretical.empty()) base.insert(base.end(), {"-t", c.theoretical});
    std::vector<std::string> arguments = base;
    arguments.insert(arguments.end(), {"-n", c.parts});
    if (c.comparison) arguments.push_back("-c");
    const CommandRun table = runWithArguments(arguments);
    EXPECT_EQ(table.err, "");

    // The rows of the table: after the headings, one line per number of
    // parts (two with the comparison), in the order given.
    const std::vector<std::string> lines = linesOf(table.out);
    std::size_t row = 0;
    while (row < lines.size() && lines[row].find("parti  ") == std::string::npos) ++row;
    ASSERT_LT(row, lines.size()) << table.out;
    ++row;

    std::istringstream list(c.parts);
    for (std::string parts; std::getline(list, parts, ',');) {
      std::vector<std::string> single = base;
      single.insert(single.end(), {"-n", parts});
      const CommandRun once = runWithArguments(single);
      EXPECT_EQ(once.status, 0);
      ASSERT_LT(row, lines.size()) << parts;
      std::vector<std::string> cells = wordsOf(lines[row]);
      ASSERT_GE(cells.size(), 3u) << lines[row];
      EXPECT_EQ(cells[0], parts);
      cells.erase(cells.begin());
      if (c.comparison) {
        EXPECT_EQ(cells[0], "esatto");
        cells.erase(cells.begin());
        // The count of abscissae, n + 1, stands after the step.
        EXPECT_EQ(cells[1], std::to_string(std::stoll(parts) + 1));
        cells.erase(cells.begin() + 1);
      }
      EXPECT_EQ(cells, singleRunRow(once)) << lines[row];
      row += c.comparison ? 2 : 1;
    }
    EXPECT_EQ(table.status, 0);
  }
}

TEST(PartsTable, ARefusedEntryIsNamedBeforeAnyRow) {
  const struct {
    std::string parts, err;
  } cases[] = {
      {"10000000,0,100", "newton: -n, voce 2 '0': Il numero di parti deve essere maggiore di 0\n"},
      {"10,-3", "newton: -n, voce 2 '-3': Il numero di parti deve essere maggiore di 0\n"},
      {"10,2.5", "newton: -n, voce 2 '2.5': Il numero di parti deve essere un numero intero\n"},
      {"1000000001", "newton: -n '1000000001': Il numero di parti non può superare 1000000000\n"},
      {"10000000,100,abc", "newton: -n, voce 3 'abc': Valore non valido\n"},
      {"10,,100", "newton: -n, voce 2 '': Valore non valido\n"},
      {"10,", "newton: -n, voce 2 '': Valore non valido\n"},
  };
  for (const auto& c : cases) {
    const CommandRun run = runWithArguments({"-fx", "-a0", "-b1", "-n", c.parts, "-c"});
    EXPECT_EQ(run.status, 2) << c.parts;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "") << c.parts;
  }
}

TEST(Comparison, FollowsTheReportOfTheSameRunUnchanged) {
  const CommandRun plain = runWithArguments({"-f1", "-a0", "-b1", "-n10000000", "-t1"});
  const CommandRun compared = runWithArguments({"-f1", "-a0", "-b1", "-n10000000", "-t1", "-c"});
  EXPECT_EQ(compared.status, 0);
  EXPECT_EQ(compared.err, "");
  ASSERT_EQ(plain.out.back(), '\n');
  const std::string report = plain.out.substr(0, plain.out.size() - 1);
  EXPECT_EQ(compared.out.substr(0, report.size()), report);
  // The exact sums of a constant are the length; the float walk drifts.
  EXPECT_EQ(numberAfter(report, "Eccesso ="), "1");
  EXPECT_EQ(numberAfter(report, "Riscontrato ="), "0");
  EXPECT_EQ(compared.out.substr(report.size()),
            "\n\nLe stesse somme in aritmetica float (ascisse x <- x + passo in float, valori sommati in un float):"
            "\n\n  Ascisse: 9456692 (quelle esatte sono 10000001)"
            "\n\n  Integrale definito per Eccesso =0.945669"
            "\n\n  Integrale definito per Difetto =0.945669"
            "\n\n  Integrale Medio =0.945669"
            "\n\n  Errore Riscontrato =5.433089\n");
}

// A float walk that stalls says so; the exact run is not touched by it.
TEST(Comparison, AFloatWalkThatStallsSaysSo) {
  const CommandRun run = runWithArguments({"-fx", "-a1", "-b2", "-n100000000", "-c"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "\n\n   L'integrale definito da 1 a 2 di\n\n x\n\n  Utilizzando un passo uguale a 1e-08"
            "\n\nIntegrale definito per Eccesso =1.5"
            "\n\nIntegrale definito per Difetto =1.5"
            "\n\nIntegrale Medio =1.5"
            "\n\nLe stesse somme in aritmetica float (ascisse x <- x + passo in float, valori sommati in un float):"
            "\n\n  il passo non fa avanzare l'ascissa fino a b: in float le somme non si concludono\n");
}

namespace {

namespace fs = std::filesystem;

// A folder of its own for the pictures of one test, removed after it.
class PictureFolder : public ScratchFolder {
 public:
  PictureFolder() : ScratchFolder("newton-pictures") {}
};

const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

}  // namespace

// Under the option, the report is the same but for one line after the
// results; in the dialogue every run writes the picture anew.
TEST(Picture, EveryRunThatPrintsResultsWritesItAndSaysSo) {
  PictureFolder folder;
  const std::string png = folder.path("somme.png");
  // One run, whose picture is the same as the one run with its parts draws,
  // and a table, which draws a picture of its own.
  struct Case {
    std::vector<std::string> arguments;
    bool drawsTheSingleRun;
  };
  const Case cases[] = {
      {{"-f", "sen(x)+2", "-a", "0", "-b", "1", "-n", "4"}, true},
      {{"-f", "sen(x)+2", "-a", "0", "-b", "1", "-n", "10,4"}, false},
  };
  const std::string single = folder.path("singola.png");
  ASSERT_EQ(runWithArguments({"-f", "sen(x)+2", "-a0", "-b1", "-n4", "-g", single}).status, 0);
  ASSERT_EQ(fileText(single.c_str()).substr(0, kPngSignature.size()), kPngSignature);
  for (const auto& [arguments, drawsTheSingleRun] : cases) {
    std::vector<std::string> withPicture = arguments;
    withPicture.insert(withPicture.end(), {"--grafico", png});
    const CommandRun plain = runWithArguments(arguments);
    const CommandRun drawn = runWithArguments(withPicture);
    EXPECT_EQ(drawn.status, 0);
    EXPECT_EQ(drawn.err, "");
    ASSERT_EQ(plain.out.back(), '\n');
    EXPECT_EQ(drawn.out,
              plain.out.substr(0, plain.out.size() - 1) + "\n\nGrafico salvato in " + png + "\n");
    const std::string drawing = fileText(png.c_str());
    EXPECT_EQ(drawing.substr(0, kPngSignature.size()), kPngSignature);
    EXPECT_EQ(drawing == fileText(single.c_str()), drawsTheSingleRun) << arguments.back();
  }

  // Two runs in the dialogue: the picture is the second's, the same as the
  // one run of it makes.
  const std::string second = folder.path("seconda.png");
  const std::string typed = "2\n0\n1\n4\n2\n2\n0\n1\n10\n1\n0.5\n3\n";
  const CommandRun dialogue = runWithArguments({"-f", "x"}, typed);
  const CommandRun dialogueDrawn = runWithArguments({"-f", "x", "-g", png}, typed);
  std::string expected = dialogue.out;
  for (const char* last : {"Integrale Medio =0.5", "Errore Riscontrato =1.937151e-06"}) {
    const std::size_t at = expected.find(last);
    ASSERT_NE(at, std::string::npos) << last << " in " << expected;
    expected.insert(at + std::strlen(last), "\n\nGrafico salvato in " + png);
  }
  EXPECT_EQ(dialogueDrawn.out, expected);
  EXPECT_EQ(runWithArguments({"-fx", "-a0", "-b1", "-n10", "-t0.5", "-g", second}).status, 0);
  EXPECT_TRUE(fileText(png.c_str()) == fileText(second.c_str()));
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"seconda.png", "singola.png", "somme.png"}));
}

// With the comparison the caption carries the float arithmetic too, for one
// run and for a table's last row alike: read back from the PDF's text.
TEST(Picture, TheCaptionCarriesTheFloatArithmetic) {
  if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  PictureFolder folder;
  const std::string pdf = folder.path("somme.pdf");
  const std::string text = folder.path("somme.txt");
  // 10^7 parts of 1 on [0, 1]: the run takes 10000001 abscissae and sums 1;
  // the float walk drifts to 9456692 and sums 0.945669.
  const std::vector<std::string> cases[] = {
      {"-f1", "-a0", "-b1", "-n10000000", "-t1", "-c"},
      {"-f1", "-a0", "-b1", "-n4,10000000", "-t1", "--confronto"},
  };
  for (const auto& arguments : cases) {
    std::vector<std::string> withPicture = arguments;
    withPicture.insert(withPicture.end(), {"-g", pdf});
    const CommandRun drawn = runWithArguments(withPicture);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    ASSERT_EQ(std::system(("pdftotext " + pdf + " " + text).c_str()), 0);
    const std::string caption = fileText(text.c_str());
    for (const char* part : {"Integrale Medio = 1", "(in float 0.945669)", "Punti calcolati: 10000001",
                             "(in float 9456692)"})
      EXPECT_NE(caption.find(part), std::string::npos) << part << " in " << caption;
  }
}

// A picture that cannot be written is told, and is no fault of the run: the
// results stand, the status is 0, and nothing is left behind.
TEST(Picture, OneThatCannotBeWrittenKeepsTheResultsAndTheStatus) {
  PictureFolder folder;
  fs::create_directory(folder.path("somme.png"));
  std::ofstream(folder.path("file")) << "not a folder";
  const struct {
    std::string file;
    std::string reason;
  } cases[] = {
      {folder.path("mancante/somme.png"), "la cartella non esiste"},
      {folder.path("file/somme.png"), "un elemento del percorso non è una cartella"},
      {folder.path("somme.png"), "al suo posto c'è una cartella"},
  };
  for (const auto& c : cases) {
    const CommandRun run = runWithArguments({"-fx", "-a0", "-b1", "-n4", "-t0.5", "-g", c.file});
    EXPECT_EQ(run.status, 0) << c.file;
    EXPECT_EQ(run.err, "") << c.file;
    EXPECT_NE(run.out.find("\n\nErrore Riscontrato =0\n\nGrafico non salvato: " + c.reason + "\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"file", "somme.png"})) << c.file;
  }
}

// Under a file-size limit a write fails with EFBIG instead of killing the
// program: a picture that does not fit is told and leaves nothing behind,
// the report stands; a report that does not fit is told on standard error
// with status 1.
TEST(Picture, AFileSizeLimitIsToldNotFatal) {
  PictureFolder folder;
  const std::string picture = folder.path("f.svg"), report = folder.path("o.txt");
  const ProgramRun drawn =
      runInShell("ulimit -f 20; \"$0\" -f x -a 0 -b 1 -n 4 -g " + picture + " >" + report + "; echo status $? >&2");
  EXPECT_EQ(drawn.output, "status 0\n");
  const std::string shown = fileText(report.c_str());
  EXPECT_NE(shown.find("Integrale Medio =0.5\n\nGrafico non salvato: file troppo grande\n"), std::string::npos)
      << shown;
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"o.txt"});

  const ProgramRun large =
      runInShell("ulimit -f 1; \"$0\" -f x -a 0 -b 1 -n 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20 >" +
                 report + "; echo status $? >&2");
  EXPECT_EQ(large.output, "newton: errore di scrittura sullo standard output: file troppo grande\nstatus 1\n");
}

// The program's own frames stay small: a stack of 256 KB runs every mode,
// pictures of each format included.
TEST(ProgramLimits, ASmallStackRunsEveryMode) {
  if (std::system("command -v prlimit >/dev/null 2>&1") != 0) GTEST_SKIP() << "prlimit is not installed";
  PictureFolder folder;
  const std::string arguments[] = {
      "-f x -a 0 -b 1 -n 1000000",
      "-f \"sen(x)+2\" -a 0 -b 1 -n 10,100,100000 -t 2.4597 -c",
      "-f x -a 0 -b 1 -n 100000 -c -g " + folder.path("p.png"),
      "-f x -a 0 -b 1 -n 100 -g " + folder.path("p.svg"),
      "-f x -a 0 -b 1 -n 10,100000 -g " + folder.path("p.pdf"),
  };
  const std::string dialogue =
      "printf \"1 17 11 22 12 2 24 2 0 1 100000 2 3\" | prlimit --stack=262144 \"$0\" -g " + folder.path("d.png") +
      " >/dev/null";
  EXPECT_EQ(runInShell(dialogue + "; echo status $? >&2").output, "status 0\n");
  for (const std::string& given : arguments) {
    const ProgramRun run = runInShell("prlimit --stack=262144 \"$0\" " + given + " >/dev/null; echo status $? >&2");
    EXPECT_EQ(run.output, "status 0\n") << given;
  }
}
