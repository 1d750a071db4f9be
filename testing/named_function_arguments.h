#pragma once

// Floats at which the named functions (sen, cos, tan, ln, rad) are hardest
// to get right four lanes at a time: next to multiples of pi/2 (results near
// 0 or a pole, a change of quadrant), at the edge of the range the vector
// forms approximate, where the logarithm's decomposition switches (around 1
// and sqrt 2), arguments whose result lies next to a midpoint between two
// floats (which the vector forms must hand to the scalar code), arguments
// the scalar code refuses or has no finite result for, and the extremes of
// the float range. Each is listed with its negation.

// The arguments; count receives how many there are.
const float* namedFunctionArguments(int& count);
