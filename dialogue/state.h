#pragma once

#include "console/console.h"
#include "evaluator/text.h"

// Every variable of the dialogue. The main menu loop owns the one instance
// for the whole run and hands it by reference to the function entry loop and
// to the integration run; nothing else lives longer than one call.
struct DialogueState {
  // The expression text and its length; blanks at program start.
  char funzione[kTextSize];
  int lung = 0;
  int ParOpen = 0;
  int ParClos = 0;
  int ins = 0;  // 1 once a function has been entered, for the rest of the run
  char Input[kInputSize] = {};  // the word typed last
  int controllo = 0;            // non-zero: the question is asked again
  int scelta = 0;               // the accepted main-menu option
  int oldI = 0;
  int esci = 0;
  int ok = 0;
  int i = 0;
  int yesorno = 0;

  // Values of the integration run.
  float a = 0, b = 0, h = 0, intT = 0, som = 0, prim = 0, ulti = 0, y = 0;

  DialogueState() { azzVet(funzione); }
};
