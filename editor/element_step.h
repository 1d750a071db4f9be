#pragma once

#include "console/console.h"
#include "editor/function_entry.h"

// Results of one element step.
constexpr int kElementKept = 0;     // written and accepted by the insertion rules
constexpr int kElementRefused = 1;  // refused by toGive or by the rules; text unchanged
constexpr int kEntryFinished = 2;   // Termina finished the entry

// One element of the function entry: writes the element with code (1..24)
// through toGive, tests it with ctrlIRT, and keeps it (lung one past its last
// character) or rolls lung back and waits for a key. The counts follow the
// text either way. What a refusal has to say is written on console, with its
// key waits. Gives kElementKept, kElementRefused or kEntryFinished.
int enterElement(Console& console, char* funz, int& lung, int code, int& ParOpen, int& ParClos);

// The same step on an entry: feeding it one code after another is what the
// entry loop does with the codes typed.
int enterElement(Console& console, FunctionEntry& entry, int code);
