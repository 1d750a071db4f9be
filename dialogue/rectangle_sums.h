#pragma once

// The results of an integration run as its report forms them, from the sum of
// the values som, the first value prim, the last value ulti and the step
// passo: every product at extended precision, each result rounded to float
// only where it is printed. The report, the table of several numbers of parts
// and the comparison sums all form them here.

struct RectangleSums {
  long double eccesso;  // (som - prim) * passo, the right-point sum
  long double difetto;  // (som - ulti) * passo, the left-point sum
  long double medio;    // their mean, divided by the constant 2.0
};

RectangleSums formRectangleSums(long double som, float prim, float ulti, float passo);

// The percentage error of the unrounded mean against the theoretical value
// intT (not 0): 100.0 - (medio * 100.0) / intT at extended precision, rounded
// to float once.
float percentageError(long double medio, float intT);
