#include "picture/replacement_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/cp437.h"
#include "base/error_reason.h"
#include "base/file_removed_on_signal.h"

namespace {

int openUnnamedFile(const char* folder, mode_t mode) { return open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); }

int accessRefusal(const char* path) { return access(path, W_OK) == 0 ? 0 : errno; }

}  // namespace

const ReplacementSystem kRealSystem = {openUnnamedFile, accessRefusal};

namespace {

// The tries at a temporary name of its own: one left by a run that was
// killed with the same process number is passed over.
constexpr int kTemporaryNames = 100;

// Every signal blocked in the calling thread while one lives, so that two
// calls that must go together take no signal between them; one that
// arrives meanwhile is taken afterwards. The program's other threads (the
// pool's) block every signal all along, so a signal sent to the program
// waits too.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

void putCp437(const std::string& utf8, char* reason) {
  std::string text;
  appendUtf8AsCp437(utf8.c_str(), text);
  std::snprintf(reason, kReasonSize, "%s", text.c_str());
}

// How long the folder part of target is, up to and with its last '/'.
int folderLength(const char* target) {
  const char* slash = std::strrchr(target, '/');
  return slash ? static_cast<int>(slash - target) + 1 : 0;
}

// Target's folder as a path of its own; false when it does not fit.
bool folderOf(const char* target, char* folder) {
  const int length = folderLength(target);
  if (length == 0) return std::snprintf(folder, PATH_MAX, ".") > 0;
  return std::snprintf(folder, PATH_MAX, "%.*s", length, target) < PATH_MAX;
}

// Why target's folder did not take a file, where the error alone would mislead:
// a file that is missing, when the folder is there, is one the folder
// refuses to make (/proc, say).
std::string placeReason(const char* target, int error) {
  if (error == EISDIR) return "al suo posto c'è una cartella";
  if (error == EEXIST) return "i nomi per il file temporaneo sono tutti già presi nella cartella";
  if (error != ENOENT) return errorReason(error);
  char folder[PATH_MAX];
  struct stat status;
  if (!folderOf(target, folder)) return errorReason(ENAMETOOLONG);
  if (stat(folder, &status) != 0) return errno == ENOENT ? "la cartella non esiste" : errorReason(errno);
  if (!S_ISDIR(status.st_mode)) return errorReason(ENOTDIR);
  return "nella cartella non si possono creare file";
}

// What stands at target: 0 when it may be replaced, else the errno of the
// refusal. keep tells whether it is a file whose owner, group and
// permissions the new one takes.
int checkTarget(const char* target, const ReplacementSystem& system, struct stat& old, bool& keep) {
  keep = false;
  if (lstat(target, &old) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(old.st_mode)) return EISDIR;
  // A link is replaced, not what it points to, whoever may write that.
  if (S_ISLNK(old.st_mode)) return 0;
  if (const int refusal = system.writeRefusal(target)) return refusal;
  keep = S_ISREG(old.st_mode);
  return 0;
}

// The owner and group go first: a change of owner may clear permission bits.
// Only root may give the file to another user, and an ordinary user only a
// group of their own; where neither can be given, the file is the user's,
// as any new file.
int takeAttributes(int fd, const struct stat& old) {
  const bool theUsersOwn = old.st_uid == geteuid() && old.st_gid == getegid();
  if (!theUsersOwn && fchown(fd, old.st_uid, old.st_gid) != 0 &&
      fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Neither given.
  }
  return fchmod(fd, old.st_mode & 0777) == 0 ? 0 : errno;
}

// The name of attempt in target's folder: short and hidden whatever target's
// name is, so that a target name near the system's limit still has room.
bool nameTemporary(ReplacementFile& file, int attempt) {
  const int length = std::snprintf(file.temporary, sizeof file.temporary, "%.*s.newton-%ld-%d.tmp",
                                   folderLength(file.target), file.target, static_cast<long>(getpid()), attempt);
  if (length < static_cast<int>(sizeof file.temporary)) return true;
  file.temporary[0] = '\0';
  return false;
}

// The unnamed file can be linked in at the end only through /proc, which a
// sparse container may lack.
bool linkableLater(int fd) {
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return access(self, F_OK) == 0;
}

// A named temporary file, made and handed to the signal handlers with no
// signal between. Returns 0 or the errno.
int openNamed(ReplacementFile& file) {
  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    if (!nameTemporary(file, attempt)) return ENAMETOOLONG;
    SignalsBlocked blocked;
    file.fd = open(file.temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd >= 0) {
      file.removedOnSignal = nameFileToRemoveOnSignal(file.temporary);
      return 0;
    }
    file.temporary[0] = '\0';
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Returns 0 or the errno.
int openTemporary(ReplacementFile& file, const ReplacementSystem& system) {
  char folder[PATH_MAX];
  if (!folderOf(file.target, folder)) return ENAMETOOLONG;
  file.fd = system.openUnnamed(folder, 0666);
  if (file.fd >= 0 && linkableLater(file.fd)) {
    file.unnamed = true;
    return 0;
  }
  if (file.fd >= 0) {
    close(file.fd);
    file.fd = -1;
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return errno;
  }
  return openNamed(file);
}

// Closes the temporary file; its errno, where the close reports a failed
// write, or 0.
int closeTemporary(ReplacementFile& file) {
  const int error = close(file.fd) == 0 ? 0 : errno;
  file.fd = -1;
  return error;
}

// Gives the unnamed file a temporary name. Returns 0 or the errno.
int linkUnderTemporaryName(ReplacementFile& file) {
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", file.fd);
  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    if (!nameTemporary(file, attempt)) return ENAMETOOLONG;
    if (linkat(AT_FDCWD, self, AT_FDCWD, file.temporary, AT_SYMLINK_FOLLOW) == 0) return 0;
    file.temporary[0] = '\0';
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// The temporary name is gone (renamed or removed): signals have nothing to
// remove any more.
void dropTemporaryName(ReplacementFile& file) {
  file.temporary[0] = '\0';
  if (file.removedOnSignal) forgetFileToRemoveOnSignal();
  file.removedOnSignal = false;
}

// Renames the temporary name over the target, unless an earlier step failed
// with error, or removes it. Returns 0 or the errno.
int renameOverTarget(ReplacementFile& file, int error) {
  if (error == 0 && rename(file.temporary, file.target) != 0) error = errno;
  if (error != 0) unlink(file.temporary);
  dropTemporaryName(file);
  return error;
}

// The unnamed file linked under a temporary name and that renamed over the
// target with no signal between, which would leave the name behind.
int putUnnamedInPlace(ReplacementFile& file) {
  SignalsBlocked blocked;
  const int linked = linkUnderTemporaryName(file);
  const int closed = closeTemporary(file);
  if (linked != 0) return linked;
  return renameOverTarget(file, closed);
}

int putNamedInPlace(ReplacementFile& file) {
  const int closed = closeTemporary(file);
  SignalsBlocked blocked;
  return renameOverTarget(file, closed);
}

}  // namespace

void writeFileReason(int error, char* reason) { putCp437(errorReason(error), reason); }

int openReplacement(const char* target, ReplacementFile& file, char* reason, const ReplacementSystem& system) {
  file.fd = -1;
  file.unnamed = false;
  file.removedOnSignal = false;
  file.error = 0;
  file.buffered = 0;
  file.temporary[0] = '\0';
  if (std::snprintf(file.target, sizeof file.target, "%s", target) >= static_cast<int>(sizeof file.target)) {
    writeFileReason(ENAMETOOLONG, reason);
    return 1;
  }
  struct stat old;
  bool keep = false;
  int error = checkTarget(target, system, old, keep);
  if (error == EACCES || error == EPERM) {
    putCp437("il file non è scrivibile", reason);
    return 1;
  }
  if (error == 0) error = openTemporary(file, system);
  if (error == 0 && keep) error = takeAttributes(file.fd, old);
  if (error == 0) return 0;
  abandonReplacement(file);
  putCp437(placeReason(target, error), reason);
  return 1;
}

namespace {

void writeAll(ReplacementFile& file, const unsigned char* data, unsigned length) {
  while (length > 0 && file.error == 0) {
    const ssize_t written = write(file.fd, data, length);
    if (written < 0) {
      if (errno != EINTR) file.error = errno;
      continue;
    }
    data += written;
    length -= static_cast<unsigned>(written);
  }
}

void flush(ReplacementFile& file) {
  writeAll(file, file.buffer, file.buffered);
  file.buffered = 0;
}

}  // namespace

// cairo hands over a PDF in hundreds of pieces of a few dozen bytes, each
// of which would otherwise be a system call of its own.
int writeReplacement(ReplacementFile& file, const unsigned char* data, unsigned length) {
  if (file.error == 0 && length > kReplacementBufferSize - file.buffered) {
    flush(file);
    if (length >= kReplacementBufferSize) {
      writeAll(file, data, length);
      return file.error != 0;
    }
  }
  if (file.error == 0) {
    std::memcpy(file.buffer + file.buffered, data, length);
    file.buffered += length;
  }
  return file.error != 0;
}

int finishReplacement(ReplacementFile& file, char* reason) {
  flush(file);
  if (file.error == 0) file.error = file.unnamed ? putUnnamedInPlace(file) : putNamedInPlace(file);
  if (file.error == 0) return 0;
  abandonReplacement(file);
  putCp437(placeReason(file.target, file.error), reason);
  return 1;
}

void abandonReplacement(ReplacementFile& file) {
  if (file.fd >= 0) closeTemporary(file);
  if (file.temporary[0] == '\0') return;
  SignalsBlocked blocked;
  unlink(file.temporary);
  dropTemporaryName(file);
}
