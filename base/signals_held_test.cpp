/*
 * Checks the mask that a thread started during a hold inherits, the mask the caller has
 * afterwards, and when a signal raised meanwhile reaches its handler.
 */
#include "base/signals_held.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <thread>

namespace {

bool blockedHere(int signal) {
  sigset_t mask;
  // With a null set the call changes nothing and only reads the mask.
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

TEST(SignalsHeldFromNewThreads, ThreadsStartedMeanwhileTakeNoSignalAndTheCallerGetsItsMaskBack) {
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &one, nullptr);  // the caller's own choice survives
  bool blockedInThread[3] = {};
  {
    SignalsHeldFromNewThreads held;
    std::thread([&] {
      blockedInThread[0] = blockedHere(SIGINT);
      blockedInThread[1] = blockedHere(SIGTSTP);
      blockedInThread[2] = blockedHere(SIGWINCH);
    }).join();
  }
  EXPECT_TRUE(blockedInThread[0] && blockedInThread[1] && blockedInThread[2]);
  EXPECT_FALSE(blockedHere(SIGINT));
  EXPECT_FALSE(blockedHere(SIGTSTP));
  // Blocked before the hold, so a destructor that unblocked everything would fail here.
  EXPECT_TRUE(blockedHere(SIGUSR1));
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
}

// A signal that arrives while held waits and is taken when the hold ends.
volatile sig_atomic_t taken = 0;

TEST(SignalsHeldFromNewThreads, ASignalArrivingMeanwhileIsTakenAfterwards) {
  struct sigaction action = {};
  struct sigaction before = {};
  action.sa_handler = [](int) { taken = 1; };
  sigaction(SIGUSR2, &action, &before);
  {
    SignalsHeldFromNewThreads held;
    // raise sends to the calling thread, whose full mask keeps the signal pending.
    raise(SIGUSR2);
    EXPECT_EQ(taken, 0);
  }
  // The pending signal is delivered before the destructor's pthread_sigmask returns, so no wait is
  // needed.
  EXPECT_EQ(taken, 1);
  sigaction(SIGUSR2, &before, nullptr);
}

}  // namespace
