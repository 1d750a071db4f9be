#pragma once

#include "console/console.h"

// One element of the function entry: writes the element with code (1..24)
// through toGive, tests it with ctrlIRT, and keeps it (lung one past its last
// character) or rolls lung back and waits for a key. The counts follow the
// text either way. Gives toGive's result: 2 when Termina finished the entry.
int enterElement(Console& console, char* funz, int& lung, int code, int& ParOpen, int& ParClos);
