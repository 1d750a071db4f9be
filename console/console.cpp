/*
 * Formats numbers into local buffers and passes them to writeText().
 */
#include "console/console.h"

#include <charconv>

#include "base/float_format.h"

void Console::writeFloat(float value) {
  char text[kFloatTextSize];
  formatFloat(value, text);
  writeText(text);
}

void Console::writeInt(int value) {
  char text[16];
  // to_chars() writes no NUL, so one byte is held back; a 32-bit int takes at most 11.
  auto result = std::to_chars(text, text + sizeof text - 1, value);
  *result.ptr = '\0';
  writeText(text);
}
