#pragma once

#include <cstdio>

#include "console/console.h"

// A console that only writes, to a stream: for output that is a record rather
// than a screen, such as the report of a run made without the dialogue.
// Texts are written as UTF-8 (code page 437 is translated); clearing the
// screen and waiting for a key do nothing; a read gives an empty word, which
// no number check accepts.
class StreamConsole : public Console {
 public:
  explicit StreamConsole(std::FILE* out) : out_(out) {}

  void clearScreen() override {}
  void writeText(const char* text) override;
  void writeChar(char c) override;
  void readWord(char* input) override { input[0] = '\0'; }
  void waitKey() override {}

 private:
  std::FILE* out_;
};
