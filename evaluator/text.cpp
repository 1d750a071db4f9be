/*
 * Both loops trust the caller's count; no terminator is sought or written.
 */
#include "evaluator/text.h"

void azzVet(char* vett, int size) {
  for (int i = 0; i < size; ++i) vett[i] = ' ';
}

void copyVet(const char* funzione, char* copy, int lung) {
  for (int i = 0; i < lung; ++i) copy[i] = funzione[i];
}
