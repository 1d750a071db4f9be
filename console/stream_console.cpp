/*
 * Translates text to UTF-8 in a local string, then writes it to out_.
 */
#include "console/stream_console.h"

#include <string>

#include "base/cp437.h"

void StreamConsole::writeText(const char* text) {
  std::string utf8;
  for (; *text; ++text) appendCp437AsUtf8(static_cast<unsigned char>(*text), utf8);
  // Nothing here flushes, so the stream's own buffering decides when the text appears.
  std::fwrite(utf8.data(), 1, utf8.size(), out_);
}

void StreamConsole::writeChar(char c) {
  std::string utf8;
  appendCp437AsUtf8(static_cast<unsigned char>(c), utf8);
  std::fwrite(utf8.data(), 1, utf8.size(), out_);
}
