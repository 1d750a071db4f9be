// The built program, driven as a person or a script drives it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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
// so a test can read the screen a person would see.
class TmuxScreen {
 public:
  TmuxScreen() {
    available_ = std::system("command -v tmux >/dev/null 2>&1") == 0;
    if (!available_) return;
    run("new-session -d -x 120 -y 60 " NEWTON_BINARY);
  }
  ~TmuxScreen() {
    if (available_) run("kill-server");
  }
  bool available() const { return available_; }
  void type(const std::string& keys) { run("send-keys -t newton-test " + keys); }
  std::string screen() {
    char path[] = "/tmp/newton-screen-XXXXXX";
    int fd = mkstemp(path);
    close(fd);
    run("capture-pane -p -t newton-test > " + std::string(path));
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    unlink(path);
    return text.str();
  }
  // Waits until the screen shows text; false after timeoutMs.
  bool waitFor(const std::string& text, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
      if (screen().find(text) != std::string::npos) return true;
      usleep(20000);
    }
    return false;
  }

 private:
  void run(const std::string& command) {
    std::string line = "tmux -L newton-test " + command;
    if (command.rfind("new-session", 0) == 0)
      line = "tmux -L newton-test new-session -s newton-test" + command.substr(11);
    int status = std::system(line.c_str());
    (void)status;
  }
  bool available_ = false;
};

}  // namespace

TEST(Program, ALongRunShowsProgressOnATerminalAndErasesIt) {
  TmuxScreen tmux;
  if (!tmux.available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(tmux.waitFor("eseguire:", 5000));
  // Eight touching groups: evaluated through the text, slow enough per
  // point that two million points take longer than the progress delay.
  std::string keys = "1 Enter";
  for (int g = 0; g < 8; ++g) keys += " 21 Enter 11 Enter 22 Enter";
  keys += " 24 Enter 2 Enter 0 Enter 1 Enter 2000000 Enter 2 Enter";
  tmux.type(keys);
  ASSERT_TRUE(tmux.waitFor("Calcolo in corso:", 60000)) << tmux.screen();
  ASSERT_TRUE(tmux.waitFor("Integrale Medio =", 300000)) << tmux.screen();
  std::string finished = tmux.screen();
  EXPECT_EQ(finished.find("Calcolo"), std::string::npos) << finished;
  EXPECT_NE(finished.find("  Utilizzando un passo uguale a 5e-07\n\nIntegrale definito per Eccesso ="),
            std::string::npos)
      << finished;
}
