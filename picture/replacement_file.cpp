#include "picture/replacement_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

void writeFileReason(int error, char* reason) {
  const char* text = nullptr;
  switch (error) {
    case ENOENT: text = "la cartella non esiste"; break;
    case ENOTDIR: text = "un elemento del percorso non \x8A una cartella"; break;
    case EACCES:
    case EPERM: text = "permesso negato"; break;
    case EROFS: text = "il file system \x8A di sola lettura"; break;
    case ENOSPC:
    case EDQUOT: text = "spazio esaurito"; break;
    case EISDIR: text = "al suo posto c'\x8A una cartella"; break;
    case ENAMETOOLONG: text = "nome troppo lungo"; break;
    case EFBIG: text = "file troppo grande"; break;
    default: break;
  }
  if (text)
    std::snprintf(reason, kReasonSize, "%s", text);
  else
    std::snprintf(reason, kReasonSize, "errore di scrittura (codice %d)", error);
}

int openReplacement(const char* target, ReplacementFile& file, char* reason) {
  file.fd = -1;
  file.error = 0;
  file.buffered = 0;
  file.temporary[0] = '\0';
  if (std::snprintf(file.target, sizeof file.target, "%s", target) >= static_cast<int>(sizeof file.target)) {
    writeFileReason(ENAMETOOLONG, reason);
    return 1;
  }
  // The temporary file stands in target's folder, so that the rename stays
  // within one file system. Its name is short and hidden whatever target's
  // name is (a target name near the system's limit still has room), and is
  // its own for each attempt: one left by a run that was killed is not
  // reused.
  const char* slash = std::strrchr(target, '/');
  const int folderLength = slash ? static_cast<int>(slash - target) + 1 : 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int length = std::snprintf(file.temporary, sizeof file.temporary, "%.*s.newton-%ld-%d.tmp",
                                     folderLength, target, static_cast<long>(getpid()), attempt);
    if (length >= static_cast<int>(sizeof file.temporary)) {
      writeFileReason(ENAMETOOLONG, reason);
      file.temporary[0] = '\0';
      return 1;
    }
    file.fd = open(file.temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd >= 0) return 0;
    if (errno != EEXIST) break;
  }
  writeFileReason(errno, reason);
  file.temporary[0] = '\0';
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
  if (close(file.fd) != 0 && file.error == 0) file.error = errno;
  file.fd = -1;
  if (file.error == 0 && rename(file.temporary, file.target) != 0) file.error = errno;
  if (file.error == 0) return 0;
  writeFileReason(file.error, reason);
  unlink(file.temporary);
  return 1;
}

void abandonReplacement(ReplacementFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (file.temporary[0]) unlink(file.temporary);
}
