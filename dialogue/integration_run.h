#pragma once

#include "console/console.h"
#include "dialogue/state.h"

// Option 2 of the main menu: asks for [a, b], the number of parts and the
// theoretical value, prints the report and waits for a key.
void integrationRun(Console& console, DialogueState& s);

// The report of a run whose answers are in s (the function, a, b, the step h
// and, when theoreticalValueKnown, intT): the heading, f evaluated at every
// abscissa (with a message for each point that fails) and the results; or
// the message for a step that never reaches b. Sets som, prim, ulti and y.
void integrationReport(Console& console, DialogueState& s, bool theoreticalValueKnown);
