/*
 * Gets both rectangle sums from one total by leaving out an end value.
 */
#include "dialogue/rectangle_sums.h"

RectangleSums formRectangleSums(long double som, float prim, float ulti, float passo) {
  RectangleSums sums;
  sums.eccesso = (som - prim) * passo;
  sums.difetto = (som - ulti) * passo;
  sums.medio = (sums.eccesso + sums.difetto) / 2.0L;
  return sums;
}

float percentageError(long double medio, float intT) {
  // The sign is kept: medio 2.5 against intT 2 gives -25.
  return static_cast<float>(100.0L - (medio * 100.0L) / intT);
}
