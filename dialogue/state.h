#pragma once

#include "editor/function_entry.h"

class WorkerPool;

// The variables the dialogue shares between its calls. The main menu loop
// owns the one instance for the whole run; the function entry loop receives
// the function it holds, the integration run the whole. What one question or
// one loop needs only for itself is local to it.
struct DialogueState {
  FunctionEntry entry;  // the function as the editor built it
  bool functionEntered = false;  // once set, for the rest of the run

  // The bounds and the theoretical value of the last integration run, as
  // stored floats.
  float a = 0, b = 0, intT = 0;

  // Set by the program's main for the whole run: the threads that evaluate
  // the points, and the file that every integration run's picture is
  // written to, or nullptr.
  WorkerPool* pool = nullptr;
  const char* picture = nullptr;
};
