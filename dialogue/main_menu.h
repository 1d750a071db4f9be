#pragma once

#include "console/console.h"
#include "dialogue/state.h"

// The main menu loop: shows the title and the three options on a cleared
// screen until option 3 is chosen. s holds every variable of the run.
void mainMenuLoop(Console& console, DialogueState& s);
