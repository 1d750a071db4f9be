#pragma once

#include "evaluator/vector_lanes.h"

// The named functions of a group (sen, cos, tan, ln, rad) for four floats at
// once, with 256-bit vector arithmetic (AVX2 and FMA). The scalar code
// (applyFunction) widens the float to double, applies libm's function and
// rounds the result to float; here the function is approximated in double
// with a known error bound, and a lane is flagged for the scalar code
// whenever its float could differ from that: its approximation lies so close
// to a midpoint between two floats that the approximation's error plus
// libm's own could reach across it, its argument lies outside the range the
// bound holds for, or its result is not a normal float (zero included).
// tools/check_vector_functions runs every finite float through each function
// and compares every lane let through with applyFunction, bit for bit.
//
// Built with the vector batch (x86-64, GCC or Clang), and only to be called
// where vectorBatchAvailable() (compiled_batch_vector.h).

// sen, cos and tan are approximated for |x| below this: beyond it every
// lane is flagged.
constexpr double kTrigonometricLimit = 0x1p20;

// A lane's result is flagged when the low 29 bits of its double (the bits a
// rounding to float drops) are within this many units of the pattern of a
// midpoint, 1 followed by 28 zeros. The approximations err by less than 2^-46
// of the value (2^7 units of the last place of their binade) and libm by a
// unit or two; the window leaves eight times that.
constexpr long long kMidpointWindow = 1 << 10;

// results[v] is the named function whose code is function (group_scan.h:
// kLn to kRad) of x[v] for v < count, each lane rounded to float (as a
// double). Each lane of x must hold a float exactly, as the lanes of the
// vector batch do. Bit k of scalarLanes[v] is set for each lane k of x[v]
// whose result must come from applyFunction instead; those lanes of
// results[v] hold no meaningful value. x and results may be the same
// registers only if the flagged lanes' inputs are not needed afterwards.
VECTOR_CODE void functionOfLanes(int function, const __m256d* x, int count, __m256d* results,
                                 int* scalarLanes);

// functionOfLanes for one register of four floats in memory, for callers
// without the vector instructions enabled (tests, tools); approximations
// gets the four doubles the results were rounded from (for rad, the square
// root rounded to double). Returns scalarLanes.
VECTOR_CODE int applyFunctionVector(int function, const float* x, float* values,
                                    double* approximations);
