// The built program, driven as a person or a script drives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/pty_session.h"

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
    "\t2)Risoluzione Tramite metodo di Newton -Rettagoli.\n"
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
         "  delle operzione ad essa associate.Specificarne la priorità usando\n"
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
         "\n\nInserisci il numero di parti in cui vuoi divere l'intervallo:-->" +
         "\n\nConosci il valore teorico dell'integrale?\n1. Si   2. No  --->  " +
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
                            integrationOfX("0.333333", "0.666667", "0.333333", "-2.980232e-06") +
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
  std::size_t before = session.shown().size();
  session.type("q");
  ASSERT_TRUE(session.waitFor("eseguire:", 5000, before));
  EXPECT_EQ(session.shown().find('q', before), std::string::npos);
  EXPECT_TRUE(session.echoAndLineMode());
  session.type("3\n");
  ASSERT_TRUE(session.waitFor("Grazie"));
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
                 Case{"\"$0\" </tmp >/dev/null", "è una directory"},
                 Case{"\"$0\" <&- >/dev/null", "il canale è chiuso"}}) {
    ProgramRun run = runInShell(c.command);
    EXPECT_EQ(run.status, 1) << c.command;
    EXPECT_EQ(run.output.rfind("newton: ", 0), 0u) << c.command << ": " << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.command << ": " << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << c.command << ": " << run.output;
  }
  // A reader that goes away is not a failure of the program.
  ProgramRun quiet = runInShell("{ yes 4 | \"$0\"; echo \"status $?\" >&2; } | head -c 10 >/dev/null");
  EXPECT_EQ(quiet.output, "status 0\n");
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
      "\n\nLa funzione deve essere composta da almeno un elemento.Premere ENTER";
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
  EXPECT_NE(out.find("\nb deve essere maggiore di 0\n\nInserisci il numero di parti in cui vuoi "
                     "divere l'intervallo:-->\nb deve essere maggiore di 0"),
            std::string::npos);
  EXPECT_NE(out.find("L'integrale definito da 0 a 1 di\n\n 1\n\n  Utilizzando un passo uguale a 1"
                     "\n\nIntegrale definito per Eccesso =1\n\nIntegrale definito per Difetto =1"
                     "\n\nIntegrale Medio =1\n\nIntegrale inserito dall'utente =0"
                     "\n\nErrore Riscontrato =non calcolabile (valore teorico nullo)"),
            std::string::npos)
      << out;
}

TEST(ProgramLimits, FortyDigitNumbersAsBoundsAndParts) {
  const std::string forty = "1" + std::string(39, '0');
  ProgramRun run = runThroughPipe("1\n11\n24\n2\n" + forty + "\n0\n" + forty + "\n1\n" + forty +
                                  "\n2\n3\n");
  EXPECT_EQ(run.status, 0);
  const std::string outOfRange = "\nValore fuori dall'intervallo consentito";
  EXPECT_NE(run.output.find("\nInserisci  a-->" + outOfRange + "\nInserisci  a-->"),
            std::string::npos);
  EXPECT_NE(run.output.find("-->" + outOfRange + "\n\na =0"), std::string::npos);
  EXPECT_NE(run.output.find("uguale a 1e-39\n\nPasso troppo piccolo: l'ascissa non avanza fino a b."),
            std::string::npos)
      << run.output;
}

namespace {

// A terminal multiplexer renders the program's output into a real screen,
// so a test can read the screen a person would see. Each screen has a server
// of its own, so that test runs side by side, and a screen made while the
// last one's server is still shutting down, do not meet.
class TmuxScreen {
 public:
  explicit TmuxScreen(int rows)
      : socket_("/tmp/newton-tmux-" + std::to_string(getpid()) + "-" + std::to_string(++made_)) {
    available_ = std::system("command -v tmux >/dev/null 2>&1") == 0;
    if (!available_) return;
    run("new-session -d -s newton -x 120 -y " + std::to_string(rows) + " " NEWTON_BINARY);
  }
  ~TmuxScreen() {
    if (!available_) return;
    run("kill-server 2>/dev/null");
    unlink(socket_.c_str());
  }
  bool available() const { return available_; }
  void type(const std::string& keys) { run("send-keys -t newton " + keys); }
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
    // Eight touching groups: evaluated through the text, slow enough per
    // point that two million points take longer than the progress delay.
    std::string keys = "1 Enter";
    for (int g = 0; g < 8; ++g) keys += " 21 Enter 11 Enter 22 Enter";
    keys += " 24 Enter 2 Enter 0 Enter 1 Enter 2000000 Enter 2 Enter";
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
    EXPECT_NE(report.find("  Utilizzando un passo uguale a 5e-07\n\nIntegrale definito per Eccesso ="),
              std::string::npos)
        << rows << finished;
    tmux.type("q");
    EXPECT_TRUE(tmux.waitFor("Arrivederci e Grazie", 5000)) << rows << tmux.screen();
  }
}
