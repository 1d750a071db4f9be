// The built program, driven as a person or a script drives it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "console/pty_session.h"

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
