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

}  // namespace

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
