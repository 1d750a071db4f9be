#include "picture/replacement_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"
#include "testing/signalled_child.h"

namespace {

namespace fs = std::filesystem;

int noUnnamedFiles(const char*, mode_t) {
  errno = EOPNOTSUPP;
  return -1;
}

// The system of a file system without unnamed files: the temporary file is
// a named one.
ReplacementSystem namedTemporaryFiles() { return {noUnnamedFiles, kRealSystem.writeRefusal}; }

// The two ways of the temporary file, for the tests that must hold for both.
struct Way {
  const char* name;
  ReplacementSystem system;
};

std::vector<Way> bothWays() { return {{"unnamed", kRealSystem}, {"named", namedTemporaryFiles()}}; }

std::string contentsOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Writes contents over target; "" when done, else the reason.
std::string replace(const std::string& target, const std::string& contents,
                    const ReplacementSystem& system = kRealSystem) {
  auto file = std::make_unique<ReplacementFile>();
  char reason[kReasonSize] = "";
  if (openReplacement(target.c_str(), *file, reason, system)) return reason;
  writeReplacement(*file, reinterpret_cast<const unsigned char*>(contents.data()),
                   static_cast<unsigned>(contents.size()));
  if (finishReplacement(*file, reason)) return reason;
  return "";
}

// Pieces of every size around the buffer's: many small ones that fill it
// several times, one that fills it exactly, ones larger than it after some
// bytes are buffered, empty ones. The file holds every byte, in order.
TEST(ReplacementFile, HoldsEveryPieceInOrderWhateverTheirSizes) {
  ScratchFolder folder("replacement_file_test");
  ASSERT_TRUE(folder.made());
  const std::string target = folder.path("file.bin");
  constexpr unsigned kBuffer = kReplacementBufferSize;
  const struct {
    const char* what;
    std::vector<unsigned> pieces;
  } cases[] = {
      {"small", std::vector<unsigned>(3000, 37)},
      {"exactly the buffer", {kBuffer, kBuffer, 1}},
      {"larger after some", {5, kBuffer + 3, 7, 2 * kBuffer, 0, kBuffer - 12}},
      {"one byte short, then two", {kBuffer - 1, 2, kBuffer - 1}},
      {"none", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string written;
    auto file = std::make_unique<ReplacementFile>();
    char reason[kReasonSize] = "";
    ASSERT_EQ(openReplacement(target.c_str(), *file, reason), 0) << reason;
    for (unsigned size : c.pieces) {
      std::string piece;
      for (unsigned k = 0; k < size; ++k) piece += static_cast<char>((written.size() + k) * 7 % 251);
      EXPECT_EQ(writeReplacement(*file, reinterpret_cast<const unsigned char*>(piece.data()), size), 0);
      written += piece;
    }
    ASSERT_EQ(finishReplacement(*file, reason), 0) << reason;
    std::ifstream in(target, std::ios::binary);
    const std::string got{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(got.size(), written.size());
    EXPECT_TRUE(got == written);
  }
}

// Whatever stands at the target, the new contents take its place: a link
// is replaced and not what it points to, a named pipe does not block, and
// the folder holds the target alone afterwards.
TEST(ReplacementFile, TakesThePlaceOfWhateverStandsAtTheTarget) {
  ScratchFolder folder("replacement_file_test");
  ASSERT_TRUE(folder.made());
  const std::string dir = folder.dir().string(), target = folder.path("file.png"),
                    pointedTo = folder.path("elsewhere");
  const struct {
    const char* what;
    void (*make)(const std::string& target, const std::string& pointedTo);
  } cases[] = {
      {"nothing", [](const std::string&, const std::string&) {}},
      {"a file", [](const std::string& t, const std::string&) { std::ofstream(t) << "earlier"; }},
      {"a link", [](const std::string& t, const std::string& p) {
         std::ofstream(p) << "pointed to";
         ASSERT_EQ(symlink(p.c_str(), t.c_str()), 0);
       }},
      {"a named pipe", [](const std::string& t, const std::string&) { ASSERT_EQ(mkfifo(t.c_str(), 0600), 0); }},
  };
  for (const Way& way : bothWays()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(way.name) + ", " + c.what);
      fs::remove(target);
      fs::remove(pointedTo);
      c.make(target, pointedTo);
      EXPECT_EQ(replace(target, "new", way.system), "");
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
      EXPECT_EQ(contentsOf(target), "new");
      if (fs::exists(pointedTo)) {
        EXPECT_EQ(contentsOf(pointedTo), "pointed to");
        fs::remove(pointedTo);
      }
      EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
    }
  }
}

// A signal that ends the program while the new contents are written, as
// a user's kill, at the default action of every signal: the program ends by
// it, the target is as it was and no temporary file is left, whichever the
// kind of the temporary file.
TEST(ReplacementFile, ASignalDuringTheWriteLeavesNothingBehind) {
  ScratchFolder folder("replacement_file_test");
  ASSERT_TRUE(folder.made());
  const std::string target = folder.path("p.svg");
  const std::string part(3 * kReplacementBufferSize + 5, 'n');
  for (const Way& way : bothWays()) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE}) {
      SCOPED_TRACE(std::string(way.name) + ", " + strsignal(signal));
      std::ofstream(target) << "earlier";
      const ChildEnd end = endChildBySignal(signal, [&](const std::function<void()>& ready) {
        auto file = std::make_unique<ReplacementFile>();
        char reason[kReasonSize];
        if (openReplacement(target.c_str(), *file, reason, way.system)) return;
        writeReplacement(*file, reinterpret_cast<const unsigned char*>(part.data()), part.size());
        ready();
      });
      EXPECT_TRUE(end.signalled) << "exit status " << end.exitStatus;
      EXPECT_EQ(end.signal, signal);
      EXPECT_EQ(folder.entries(), std::vector<std::string>{"p.svg"});
      EXPECT_EQ(contentsOf(target), "earlier");
    }
  }
}

mode_t modeOf(const std::string& file) {
  struct stat status {};
  lstat(file.c_str(), &status);
  return status.st_mode & 07777;
}

// The refusal an ordinary user meets, whoever runs the test: root may write
// any file.
int refusedWithoutOwnersWriteBit(const char* path) {
  struct stat status {};
  if (lstat(path, &status) != 0) return errno;
  return (status.st_mode & S_IWUSR) ? 0 : EACCES;
}

// The new file has the permission bits of the file it replaces, a new
// target those of any new file; a file the user may not write is refused
// and stays as it was.
TEST(ReplacementFile, KeepsTheModeOfTheFileItReplacesAndRefusesOneNotWritable) {
  ScratchFolder folder("replacement_file_test");
  ASSERT_TRUE(folder.made());
  const std::string target = folder.path("p.svg");
  const mode_t mask = umask(0);
  umask(mask);
  const struct {
    const char* what;
    int earlierMode;  // -1: no earlier file
    mode_t modeAfter;
    const char* reason;
  } cases[] = {
      {"new", -1, 0666 & ~mask, ""},
      {"private", 0600, 0600, ""},
      {"group and others read", 0644, 0644, ""},
      {"odd bits", 0604, 0604, ""},
      {"read only", 0444, 0444, "il file non \x8A scrivibile"},
      {"not even read", 0000, 0000, "il file non \x8A scrivibile"},
  };
  for (Way way : bothWays()) {
    way.system.writeRefusal = refusedWithoutOwnersWriteBit;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(way.name) + ", " + c.what);
      fs::remove(target);
      if (c.earlierMode >= 0) {
        std::ofstream(target) << "earlier";
        chmod(target.c_str(), static_cast<mode_t>(c.earlierMode));
      }
      EXPECT_EQ(replace(target, "new", way.system), c.reason);
      EXPECT_EQ(modeOf(target), c.modeAfter);
      EXPECT_EQ(contentsOf(target), *c.reason ? "earlier" : "new");
      EXPECT_EQ(folder.entries(), std::vector<std::string>{"p.svg"});
    }
  }
}

// An ordinary user in a folder that anyone may write: replacing another
// user's file is refused, the user's own file is replaced as far as its mode
// allows. Root replaces another user's file and leaves it that user's.
TEST(ReplacementFile, AnOrdinaryUserReplacesOnlyWhatTheyMayWrite) {
  ScratchFolder folder("replacement_file_test");
  ASSERT_TRUE(folder.made());
  chmod(folder.dir().c_str(), 0777);
  const bool root = geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  const uid_t ordinary = root ? kNobody : geteuid();
  const gid_t ordinaryGroup = root ? kNobody : getegid();
  const struct {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool byRoot;  // replaced by root rather than by the ordinary user
    const char* reason;
  } cases[] = {
      {"own, private", ordinary, 0600, false, ""},
      {"own, read only", ordinary, 0444, false, "il file non \x8A scrivibile"},
      {"root's", 0, 0644, false, "il file non \x8A scrivibile"},
      {"the ordinary user's, by root", ordinary, 0640, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.owner != geteuid() || c.byRoot) && !root) {
      std::printf("skipped without root: %s\n", c.what);
      continue;
    }
    const std::string target = folder.path("p.svg");
    fs::remove(target);
    std::ofstream(target) << "earlier";
    ASSERT_EQ(chown(target.c_str(), c.owner, c.owner == 0 ? 0 : ordinaryGroup), 0);
    chmod(target.c_str(), c.mode);
    std::string reason;
    if (c.byRoot) {
      reason = replace(target, "new");
    } else {
      int fromChild[2];
      ASSERT_EQ(pipe(fromChild), 0);
      const pid_t child = fork();
      if (child == 0) {
        close(fromChild[0]);
        if (root && (setgid(ordinaryGroup) != 0 || setuid(ordinary) != 0)) _exit(1);
        const std::string said = replace(target, "new");
        _exit(write(fromChild[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 1);
      }
      close(fromChild[1]);
      char said[kReasonSize] = "";
      const ssize_t got = read(fromChild[0], said, sizeof said - 1);
      close(fromChild[0]);
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      reason.assign(said, got > 0 ? got : 0);
    }
    EXPECT_EQ(reason, c.reason);
    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.owner == 0 ? 0 : ordinaryGroup);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(contentsOf(target), *c.reason ? "earlier" : "new");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"p.svg"});
  }
}

// Each refusal says what failed, in words, whichever the kind of the
// temporary file; nothing is left behind and what stood there stays.
TEST(ReplacementFile, SaysWhatFailedInWords) {
  ScratchFolder folder("replacement_file_test");
  ASSERT_TRUE(folder.made());
  const std::string dir = folder.dir().string();
  std::ofstream(folder.path("file.txt")) << "not a folder";
  fs::create_directory(folder.path("folder.svg"));
  fs::create_symlink("loop", folder.path("loop"));
  fs::create_symlink("missing", folder.path("dangling"));
  const auto before = folder.entries();
  const struct {
    std::string target;
    const char* reason;
  } cases[] = {
      {folder.path("missing/p.svg"), "la cartella non esiste"},
      {folder.path("dangling/p.svg"), "la cartella non esiste"},
      {folder.path("file.txt/p.svg"), "un elemento del percorso non \x8A una cartella"},
      {folder.path("folder.svg"), "al suo posto c'\x8A una cartella"},
      {folder.path("loop/p.svg"), "troppi collegamenti simbolici nel percorso"},
      {folder.path(std::string(256, 'n') + ".svg"), "nome troppo lungo"},
      {"/proc/p.svg", "nella cartella non si possono creare file"},
  };
  for (const Way& way : bothWays()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(way.name) + ", " + c.target);
      EXPECT_EQ(replace(c.target, "new", way.system), c.reason);
      EXPECT_EQ(folder.entries(), before);
    }
  }
  EXPECT_TRUE(fs::is_empty(folder.path("folder.svg")));
}

// Every temporary name the process would use is taken: the refusal says
// so, and the files under those names are not touched.
TEST(ReplacementFile, AllTemporaryNamesTakenIsToldAndTheirFilesStay) {
  ScratchFolder folder("replacement_file_test");
  ASSERT_TRUE(folder.made());
  const std::string target = folder.path("p.svg");
  std::ofstream(target) << "earlier";
  for (int k = 0; k < 100; ++k)
    std::ofstream(folder.path(".newton-" + std::to_string(getpid()) + "-" + std::to_string(k) + ".tmp")) << k;
  const auto before = folder.entries();
  for (const Way& way : bothWays()) {
    SCOPED_TRACE(way.name);
    EXPECT_EQ(replace(target, "new", way.system),
              "i nomi per il file temporaneo sono tutti gi\x85 presi nella cartella");
    EXPECT_EQ(folder.entries(), before);
    EXPECT_EQ(contentsOf(target), "earlier");
    EXPECT_EQ(contentsOf(folder.path(".newton-" + std::to_string(getpid()) + "-99.tmp")), "99");
  }
}

// The errors of a write that no folder here can bring about: in words, in
// code page 437, and any other as its number and the system's text.
TEST(ReplacementFile, AFailedWriteIsToldInWords) {
  const struct {
    int error;
    const char* reason;
  } cases[] = {
      {EFBIG, "file troppo grande"},
      {ENOSPC, "spazio esaurito sul dispositivo"},
      {EBUSY, "il file \x8A in uso"},
      {EPIPE, "nessuno legge pi\x97 l'uscita (la pipe \x8A chiusa)"},
      {EPROTO, "errore di sistema 71 (Protocol error)"},
  };
  for (const auto& c : cases) {
    char reason[kReasonSize] = "";
    writeFileReason(c.error, reason);
    EXPECT_STREQ(reason, c.reason) << c.error;
  }
}

}  // namespace
