#pragma once

#include "console/console.h"
#include "dialogue/state.h"

// The function entry loop: option 1 of the main menu. Blanks the text, then
// asks for element codes until "Termina" finishes a valid function; sets ins.
void entryLoop(Console& console, DialogueState& s);
