/*
 * Compiles an expression string for tests by way of a blanked, fixed-size text buffer.
 */
#include "testing/compiled_text.h"

#include "evaluator/text.h"

CompiledFunction compiledFromText(const std::string& text) {
  char funzione[kTextSize];
  blankText(funzione);
  text.copy(funzione, text.size());
  CompiledFunction f;
  compileFunction(funzione, static_cast<int>(text.size()), f);
  return f;
}
