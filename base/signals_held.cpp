/*
 * Works through the calling thread's signal mask, which new threads inherit.
 */
#include "base/signals_held.h"

#include <pthread.h>

SignalsHeldFromNewThreads::SignalsHeldFromNewThreads() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before_);
}

// Setting the saved mask keeps blocked what was blocked before.
SignalsHeldFromNewThreads::~SignalsHeldFromNewThreads() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
