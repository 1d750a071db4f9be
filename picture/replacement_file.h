#pragma once

#include <sys/types.h>

#include <climits>

// A file replaced whole or not at all: the new contents go to a temporary
// file in the same folder, which takes the target's place once complete. A
// reader of the file sees either the old contents or the new, never a part.
//
// The temporary file has no name while it is written, where the file system
// allows (O_TMPFILE): nothing of it is left however the program ends. It is
// given a name and renamed over the target with every signal blocked, so
// that no signal falls between the two. Elsewhere it is a named file, which
// a signal that ends the program removes first (base/file_removed_on_signal).
//
// The new file keeps the permission bits of the file it replaces, and its
// owner and group where the user may give them; a file the user may not
// write is not replaced.

constexpr int kReasonSize = 160;  // room for every reason written below

constexpr unsigned kReplacementBufferSize = 32768;

// The calls whose outcome depends on the system and on who runs the
// program, which a test replaces to meet what its machine does not offer: a
// file system without unnamed files, a user without root's rights.
struct ReplacementSystem {
  // An unnamed file in folder, open for writing: its descriptor, or -1 with
  // errno (EOPNOTSUPP, EISDIR or EINVAL where the file system has none).
  int (*openUnnamed)(const char* folder, mode_t mode);
  // 0 when the user may write the file at path, else the errno of the
  // refusal.
  int (*writeRefusal)(const char* path);
};

// open(O_TMPFILE) and access(W_OK).
extern const ReplacementSystem kRealSystem;

struct ReplacementFile {
  char target[PATH_MAX];
  // The temporary file's name: while it is written when it is a named one,
  // else once it is linked in at the end.
  char temporary[PATH_MAX];
  int fd = -1;
  bool unnamed = false;
  bool removedOnSignal = false;  // the named temporary file is the one signals remove
  int error = 0;  // the first errno of a failed write, 0 while all went well
  // What was appended and not yet written: writers hand over many small
  // pieces (cairo a PDF's in hundreds of a few dozen bytes each), which
  // go to the file a buffer at a time.
  unsigned buffered = 0;
  unsigned char buffer[kReplacementBufferSize];
};

// Creates the temporary file for target. Returns 0, or 1 with the reason (in
// Italian, code page 437) in reason (kReasonSize bytes).
int openReplacement(const char* target, ReplacementFile& file, char* reason,
                    const ReplacementSystem& system = kRealSystem);

// Appends bytes, written to the file as the buffer fills; a failure is
// remembered in file.error and makes finishReplacement fail. Returns 0, or
// 1 once a write has failed.
int writeReplacement(ReplacementFile& file, const unsigned char* data, unsigned length);

// Writes what is buffered, closes the temporary file and puts it in the
// target's place. Returns 0, or 1 with the reason, the temporary file removed
// and the target as it was.
int finishReplacement(ReplacementFile& file, char* reason);

// Gives up: the temporary file is closed and removed, the target untouched.
void abandonReplacement(ReplacementFile& file);

// The Italian reason, code page 437, for errno value error from a write.
void writeFileReason(int error, char* reason);
