#pragma once

// A file that must not outlive the program when a signal ends it: the
// temporary file of a replacement, for as long as it stands under a name of
// its own. One such file at a time.
//
// Whoever handles an ending signal calls removeFileNamedForSignals() before
// ending the program by it (the terminal's handlers do). Where such a signal
// is left at its default action, naming the file installs a handler that does
// the same, for as long as the name stands.

// Names path as the file to remove, and gives every ending signal that is at
// its default action a handler that removes it, then ends the program by the
// signal. Signals the program ignores and handlers already installed stay as
// they are. Returns false, naming nothing, when path is too long to keep or a
// file is named already. Meant to be called with signals blocked, right
// after the file is made, so that no signal falls between the two.
bool nameFileToRemoveOnSignal(const char* path);

// Forgets the named file, and puts back the actions that naming it replaced.
// Meant to be called with signals blocked, right after the file is renamed or
// removed.
void forgetFileToRemoveOnSignal();

// Removes the named file, if one is named. Async-signal-safe.
void removeFileNamedForSignals();
