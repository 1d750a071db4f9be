#pragma once

#include "editor/function_entry.h"

// The variables the dialogue shares between its calls. The main menu loop
// owns the one instance for the whole run; the function entry loop receives
// the function it holds, the integration run the whole. What one question or
// one loop needs only for itself is local to it.
struct DialogueState {
  FunctionEntry entry;  // the function as the editor built it
  int ins = 0;  // 1 once a function has been entered, for the rest of the run

  // Values of the integration run: the bounds, the step and the theoretical
  // value typed, the sum of the values, the first and the last value, and the
  // value at the abscissa being summed.
  float a = 0, b = 0, h = 0, intT = 0, som = 0, prim = 0, ulti = 0, y = 0;
};
