#pragma once

#include <signal.h>

// While one lives, the calling thread blocks every signal, so the threads it
// starts meanwhile take none: a signal meant for the program (a stop at a
// key wait, an interruption) then reaches the thread that reads the input,
// as in a program of one thread, which the terminal's handling relies on.
// Signals that arrive meanwhile wait and are taken when it ends.
class SignalsHeldFromNewThreads {
 public:
  SignalsHeldFromNewThreads();
  ~SignalsHeldFromNewThreads();
  SignalsHeldFromNewThreads(const SignalsHeldFromNewThreads&) = delete;
  SignalsHeldFromNewThreads& operator=(const SignalsHeldFromNewThreads&) = delete;

 private:
  sigset_t before_;  // the caller's own mask
};
