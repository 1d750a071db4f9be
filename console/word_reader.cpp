#include "console/word_reader.h"

#include "console/console.h"

bool isWordSpace(int byte) {
  return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\v' ||
         byte == '\f';
}

bool readWordFrom(ByteSource& source, char* input) {
  int byte = source.peek();
  while (byte >= 0 && isWordSpace(byte)) {
    source.advance();
    byte = source.peek();
  }
  if (byte < 0) return false;

  // The word is consumed whole, even when it cannot be kept: cutting it would
  // turn "123456...789" into a different number, and reading it in pieces
  // would answer several questions with one word.
  int length = 0;
  bool keep = true;
  while (byte >= 0 && !isWordSpace(byte)) {
    if (byte < 0x20 || byte == 0x7F) keep = false;  // NUL and other control bytes
    if (length < kInputSize - 1) input[length] = static_cast<char>(byte);
    ++length;
    source.advance();
    byte = source.peek();
  }
  if (length > kInputSize - 1) keep = false;
  input[keep ? length : 0] = '\0';
  return true;
}
