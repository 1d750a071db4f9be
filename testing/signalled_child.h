#pragma once

#include <functional>

// A child process that a test ends by a signal at the point the child
// chooses, for the tests of what a signal leaves behind. The signal comes
// from the test, as from a user's kill, while the child waits in a system
// call.

// How the child ended.
struct ChildEnd {
  bool signalled = false;
  int signal = 0;       // the ending signal, when signalled
  int exitStatus = -1;  // the exit status otherwise
};

// Runs work in a child process with signal at its default action and not
// blocked. work calls its argument, ready, where the signal should arrive:
// ready waits there, and the test sends signal to the child. A child that
// returns from work without calling ready exits with status 0; one whose
// ready returns (the signal did not end it) with status 2.
ChildEnd endChildBySignal(int signal, const std::function<void(const std::function<void()>& ready)>& work);
