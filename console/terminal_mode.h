#pragma once

#include <signal.h>

// The input mode of the terminal on standard input, and the signals that
// must never leave that terminal in a mode the program chose.
//
// The program changes the mode only while it is the terminal's foreground
// process. Whatever ends it (a signal, an error, the end of its input) puts
// the user's mode back first, also from the background, without stopping;
// a stop (Ctrl-Z) puts it back before stopping, and continuing in the
// foreground applies the program's mode again (as does a stop that the
// system drops because no shell watches the program).

enum class InputMode {
  kLine,   // the user's own mode, as the program found it
  kKey,    // one key press at a time, without echo
  kQuiet,  // the user's line mode without echo: typed lines wait unseen
};

// Installs the handlers of every signal whose default is to end or to stop
// the program, except those the parent left ignored or already handled. A
// signal that ends the program first removes the file named for it
// (base/file_removed_on_signal.h).
void installTerminalSignalHandlers();

// Puts the terminal on standard input in mode. Quiet mode is only applied in
// the foreground; entering key mode from the background stops the program
// until it is brought to the foreground, as reading from there would.
void setInputMode(InputMode mode);

// Whether the process is in the foreground of the terminal on fd.
bool inForeground(int fd);

// How many times the process has been continued after a stop.
int timesContinued();

// While on, a stop or a signal that ends the program first erases the line
// the cursor is on (the progress line), so that the shell's messages do not
// land on it.
void setEraseLineOnSignal(bool on);
