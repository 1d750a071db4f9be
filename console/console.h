#pragma once

// The console the whole dialogue talks to: it clears the screen, writes texts
// and numbers, reads white-space-delimited words and waits for key presses.
//
// Texts are handed over in code page 437, one byte a character, exactly as the
// dialogue's literals hold them; an implementation shows them as it must
// (the terminal one writes UTF-8).
//
// End of input: readWord() and waitKey() never return once the input has
// ended. The terminal console ends the program with status 0 (and with
// status 1 on a read or write error); the scripted console of the tests
// throws ScriptEnded. Callers therefore need no end-of-input branch of their
// own.

constexpr int kInputSize = 50;  // a typed word: up to 49 characters and its NUL

class Console {
 public:
  virtual ~Console() = default;

  // Clears the whole screen and puts the cursor in the top left corner.
  virtual void clearScreen() = 0;
  // Writes a NUL-terminated code-page-437 text.
  virtual void writeText(const char* text) = 0;
  // Writes one code-page-437 character.
  virtual void writeChar(char c) = 0;
  // Reads the next word into input (kInputSize bytes). A word too long for
  // the buffer, or one holding a NUL or another control byte, is consumed
  // whole and stored as an empty word, which no number check accepts.
  virtual void readWord(char* input) = 0;
  // Waits for one key press without echo; typed-line input is left alone.
  virtual void waitKey() = 0;

  // Progress of a long computation, 0 to 100, shown where the console can
  // show it without leaving a trace: endProgress() erases what showProgress()
  // wrote. beginProgress() comes first: from then on until endProgress(),
  // what is typed is not shown and is kept for later reads. The defaults
  // show nothing.
  virtual void beginProgress() {}
  virtual bool showsProgress() const { return false; }
  virtual void showProgress(int percent) { (void)percent; }
  virtual void endProgress() {}

  // Writes a float in the console's number format.
  void writeFloat(float value);
  // Writes an int as decimal digits, '-' in front of a negative value.
  void writeInt(int value);
};
