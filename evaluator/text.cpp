/*
 * Plain loops over the caller's buffers; no terminator is sought or written.
 */
#include "evaluator/text.h"

void blankText(char* text, int size) {
  for (int i = 0; i < size; ++i) text[i] = ' ';
}

void copyText(const char* source, char* copy, int length) {
  for (int i = 0; i < length; ++i) copy[i] = source[i];
}
