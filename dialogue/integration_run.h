#pragma once

#include "console/console.h"
#include "dialogue/state.h"

// Option 2 of the main menu: asks for [a, b], the number of parts and the
// theoretical value, evaluates f at every abscissa and prints the report.
void integrationRun(Console& console, DialogueState& s);
