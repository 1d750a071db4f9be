#pragma once

#include "console/console.h"
#include "editor/function_entry.h"

// The function entry loop: option 1 of the main menu. Starts a new entry
// (blank text, counts at 0), then asks for element codes until "Termina"
// finishes a valid function; it returns only with a finished function.
void entryLoop(Console& console, FunctionEntry& entry);
