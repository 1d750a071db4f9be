#pragma once

#include "console/console.h"
#include "editor/function_entry.h"

// Results of one element step.
constexpr int kElementKept = 0;     // written and accepted by the insertion rules
constexpr int kElementRefused = 1;  // refused by writeElement or by the rules; text unchanged
constexpr int kEntryFinished = 2;   // Termina finished the entry

// One element of the function entry: writes the element with code (1..24)
// through writeElement, tests it with the insertion rules, and keeps it
// (length one past its last character) or rolls length back and waits for a
// key. The counts of '(' and ')' follow the text either way. What a refusal
// has to say is written on console, with its key waits. Gives kElementKept,
// kElementRefused or kEntryFinished.
int enterElement(Console& console, char* text, int& length, int code, int& open, int& close);

// The same step on an entry: feeding it one code after another is what the
// entry loop does with the codes typed.
int enterElement(Console& console, FunctionEntry& entry, int code);
