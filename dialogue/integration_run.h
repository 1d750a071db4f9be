#pragma once

#include "console/console.h"
#include "dialogue/state.h"

// Option 2 of the main menu: asks for [a, b], the number of parts and the
// theoretical value, shows the report on a cleared screen and waits for a
// key. The bounds and the theoretical value stay in s.
void integrationRun(Console& console, DialogueState& s);
