#pragma once

#include <immintrin.h>

// The named functions of a group (sen, cos, tan, ln, rad) for four floats at
// once, with 256-bit vector arithmetic (AVX2 and FMA). The textual path takes
// each float widened to double, applies libm's function and rounds the
// result to float; here the function is approximated in double with a known
// error bound, and a lane is flagged for the scalar code whenever its float
// could differ from that: its approximation lies so close to a midpoint
// between two floats that the approximation's error plus libm's own error
// (below one ulp of a double) could reach across it, its argument lies
// outside the range the bound holds for, or its result is not a normal
// float (zero included). tools/check_vector_functions runs every float
// through each function and compares every lane let through with libm.
//
// Only where vectorBatchAvailable() (compiled_batch_vector.h).

#define VECTOR_FUNCTION_CODE __attribute__((target("avx2,fma")))

// sen, cos and tan are approximated for |x| below this: beyond it every
// lane is flagged.
constexpr double kTrigonometricLimit = 0x1p20;

// A lane's result is flagged when the low 29 bits of its double (the bits a
// rounding to float drops) are within this many units of the pattern of a
// midpoint, 1 followed by 28 zeros. The approximations err by less than 2^-46
// of the value (2^7 units of the last place of their binade) and libm by
// less than one unit; the window leaves eight times that.
constexpr long long kMidpointWindow = 1 << 10;

// Each takes four floats as doubles (each lane exactly a float, as the lanes
// of the vector batch hold them) and gives the four results rounded to float,
// as doubles. Bit k of scalarLanes is set for each lane k whose result must
// come from the scalar code (applyFunction) instead; those lanes hold no
// meaningful value.
VECTOR_FUNCTION_CODE __m256d sineOfLanes(__m256d x, int& scalarLanes);
VECTOR_FUNCTION_CODE __m256d cosineOfLanes(__m256d x, int& scalarLanes);
VECTOR_FUNCTION_CODE __m256d tangentOfLanes(__m256d x, int& scalarLanes);
VECTOR_FUNCTION_CODE __m256d logarithmOfLanes(__m256d x, int& scalarLanes);
// rad: flags the lanes not above 0, which applyFunction refuses.
VECTOR_FUNCTION_CODE __m256d squareRootOfLanes(__m256d x, int& scalarLanes);

// The same for the function of code arg (group_scan.h: kLn to kRad) on four
// floats in memory, for callers without the vector instructions enabled
// (tests, tools). approximations gets the four doubles before their rounding
// to float. Returns scalarLanes.
int applyFunctionVector(int arg, const float* x, float* values, double* approximations);
