#pragma once

#include <string>

#include "editor/function_entry.h"

// f(x) given as text, entered as the palette enters typed element codes: the
// text is split into elements, each one goes through the very step of a typed
// code (every insertion rule and the room rule), and the end-of-entry check
// of "Termina" closes it. A text is accepted exactly when the same elements
// typed in that order would be, and it leaves the same entry behind.

constexpr int kTextEntered = 0;
constexpr int kTextRefused = 1;

// Starts a new entry in entry and enters text (NUL-terminated, UTF-8) into
// it. Gives kTextEntered with the finished function, or kTextRefused with
// problem holding one line in Italian (UTF-8, no line end): where the text
// goes wrong, the element or character there and the rule's own message. The
// messages that ask for a key press lose that request: nothing waits here. A
// character that is no element is shown as messages show values
// (base/shown_value.h).
int enterFunctionText(const char* text, FunctionEntry& entry, std::string& problem);
