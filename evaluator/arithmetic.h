#pragma once

// The arithmetic of a reduction, shared by the textual path and the compiled
// form so that both round exactly alike.

// One operation of a group's left-to-right evaluation: carried out in long
// double (pow on doubles for '^') and rounded to float where it is stored
// into the running value. n is the operand read after the operator.
float operate(char op, float running, double n);

// Applies the function whose code is function (the name before a group) to
// the running value: the standard function on the double, rounded to float.
// Gives false when the square root is refused or the result is not a finite
// float.
bool applyFunction(int function, float& running);
