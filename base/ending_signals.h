#pragma once

#include <signal.h>

// The signals whose default action ends the program, and how the program's
// handlers for them are installed.

// Calls handle for every signal whose default action ends the program.
void forEachEndingSignal(void (*handle)(int signal));

// Installs handler for signal when its action is the default one: what the
// parent ignored stays ignored, and a handler that is already there (a
// sanitizer's, say) stays in charge. Returns whether it was installed; then
// previous, when given, holds the action it replaced.
bool handleIfDefault(int signal, void (*handler)(int), struct sigaction* previous = nullptr);
