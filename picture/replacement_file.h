#pragma once

#include <climits>

// A file replaced whole or not at all: the new contents go to a temporary
// file beside it, which is renamed over it once complete. A reader of the
// file sees either the old contents or the new, never a part.

constexpr int kReasonSize = 160;  // room for every reason written below

constexpr unsigned kReplacementBufferSize = 32768;

struct ReplacementFile {
  char target[PATH_MAX];
  char temporary[PATH_MAX];
  int fd = -1;
  int error = 0;  // the first errno of a failed write, 0 while all went well
  // What was appended and not yet written: writers hand over many small
  // pieces (cairo a PDF's in hundreds of a few dozen bytes each), which
  // go to the file a buffer at a time.
  unsigned buffered = 0;
  unsigned char buffer[kReplacementBufferSize];
};

// Creates the temporary file for target. Returns 0, or 1 with the reason (in
// Italian, code page 437) in reason (kReasonSize bytes).
int openReplacement(const char* target, ReplacementFile& file, char* reason);

// Appends bytes, written to the file as the buffer fills; a failure is
// remembered in file.error and makes finishReplacement fail. Returns 0, or
// 1 once a write has failed.
int writeReplacement(ReplacementFile& file, const unsigned char* data, unsigned length);

// Writes what is buffered, closes the temporary file and renames it over
// the target. Returns 0, or 1 with the reason, the temporary file removed
// and the target as it was.
int finishReplacement(ReplacementFile& file, char* reason);

// Gives up: the temporary file is closed and removed, the target untouched.
void abandonReplacement(ReplacementFile& file);

// The Italian reason for errno value error, code page 437.
void writeFileReason(int error, char* reason);
