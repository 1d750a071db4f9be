#pragma once

#include <string>

#include "evaluator/compiled_function.h"

// The compiled form of an expression text given as a string, laid out in a
// blank text buffer as the editor leaves it.
CompiledFunction compiledFromText(const std::string& text);
