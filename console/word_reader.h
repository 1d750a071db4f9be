#pragma once

// Word reading shared by the terminal console and the scripted one, so that
// the tests exercise the very rules the program uses.

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next input byte (0..255) without consuming it; -1 once input ended.
  virtual int peek() = 0;
  // Consumes the byte that peek() returned.
  virtual void advance() = 0;
};

// White space between words: blank, tab, CR, LF, VT, FF.
bool isWordSpace(int byte);

// Skips white space, then takes the bytes up to the next white space, which
// stays unread. A word of up to 49 bytes is stored with its NUL in input
// (kInputSize bytes); a longer word, or one holding a NUL or another control
// byte, is consumed whole and stored as the empty word. Returns false, with
// input untouched, when the input ends before a word begins.
bool readWordFrom(ByteSource& source, char* input);
