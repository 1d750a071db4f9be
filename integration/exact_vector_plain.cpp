#include "integration/exact_vector.h"

#include <algorithm>

// The build's choice where the vector loops are not built (another processor
// or compiler, or NEWTON_VECTOR_BATCH off): no processor has them, and their
// callers take their scalar loops. The two functions are never called then;
// they leave everything to the exact work of their callers, so that the
// interface stays whole.

bool exactVectorAvailable() { return false; }

void estimateAbscissaeVector(double, double, long long, int count, double, float* out,
                             std::uint64_t* unsure) {
  std::fill(out, out + count, 0.0f);
  const int words = (count + 63) / 64;
  std::fill(unsure, unsure + words, ~std::uint64_t{0});
  if (count % 64 != 0) unsure[words - 1] = (std::uint64_t{1} << (count % 64)) - 1;
}

bool sumBlockVector(const float*, int, long long&, int&) { return false; }
