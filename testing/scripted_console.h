#pragma once

#include <string>

#include "console/console.h"

// The console of the tests: everything typed is given up front, everything
// written is recorded. The recording is the UTF-8 the terminal console would
// write, with a visible marker for each clear and each key wait, so a test can
// assert a whole screen and the exact place of every wait.

struct ScriptEnded {};  // thrown when a read or a key wait finds the script used up

class ScriptedConsole : public Console {
 public:
  static constexpr const char* kClearMark = "[CLS]";
  static constexpr const char* kKeyMark = "[KEY]";
  static constexpr long kUnlimitedKeys = -1;

  // typed: the bytes of the typed lines, read word by word as the terminal
  // console reads them. keyPresses: how many key waits are answered before the
  // input counts as ended; by default every wait is answered.
  explicit ScriptedConsole(std::string typed, long keyPresses = kUnlimitedKeys);

  void clearScreen() override;
  void writeText(const char* text) override;
  void writeChar(char c) override;
  void readWord(char* input) override;
  void waitKey() override;

  const std::string& output() const { return output_; }
  // The recording from the last clear on (after its marker): the screen a
  // person sees now.
  std::string screen() const;
  long keyWaits() const { return keyWaits_; }
  long clears() const { return clears_; }
  long wordsRead() const { return wordsRead_; }
  // Bytes of the typed input not read yet.
  std::string unread() const { return typed_.substr(position_); }

 private:
  std::string typed_;
  std::size_t position_ = 0;
  long keysLeft_;
  std::string output_;
  long keyWaits_ = 0;
  long clears_ = 0;
  long wordsRead_ = 0;
};
