#pragma once

// The running sum of an integration run: som, the float sum of the values of
// f in the order of their abscissae; prim, the value at the first abscissa
// (the only one equal to a, since every step of the walk moves the abscissa
// up); and ulti, the last value added. The order of the additions is part of
// the results: each one rounds to float.
struct RunningSum {
  float som = 0;
  float prim = 0;
  float ulti = 0;
  long long added = 0;  // values added so far
};

// Adds values[0..count-1], in their order.
void addValues(RunningSum& sum, const float* values, int count);
