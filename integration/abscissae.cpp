#include "integration/abscissae.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "integration/exact_vector.h"
#include "integration/nearest_float.h"

// The estimate of x_k and its error bound. With u = 2^-53 and every double
// operation rounded to nearest (the program keeps the default rounding), an
// error of at most u times its result:
//   d = fl(b - a), q = fl(d / n), p = fl(k q), y = fl(a + p),
//   t - y = (a + p - y) + (k q - p) + k (d / n - q) + (k / n) (b - a - d),
//   |t - y| <= u|y| + u|p| + k u|q| + u|d| <= u|y| + (3 + 4u) u|d|,
// since k|q| <= (1 + u)|d| and |p| <= (1 + u)^2 |d|. The bound used is
// T = fl(4u|d| + 4u|y|) = 4u fl(|d| + |y|) >= 4u (1 - u)(|d| + |y|), and the
// two ends are computed in double too: fl(y + T) >= y + T - u(|y| + T) >= t
// because T (1 - u) - u|y| exceeds u|y| + (3 + 4u) u|d| with room to spare;
// likewise fl(y - T) <= t. Rounding to float is monotone, so when both ends
// round to the same float, t rounds to it as well. Nothing here leaves the
// double range: |y| < 2^129, and any nonzero |d|, |q| or |p| is at least
// 2^-179 (an addition whose result is smaller is exact). A block of points
// shares the T of its largest |y|, at one of its ends since y grows with k:
// a larger T only widens the interval.
//
// When n is a power of two 2^m and a, b are multiples of 2^e below 2^P with
// P + 1 - (e - m) <= 53, d, q, p and y are multiples of 2^(e - m) below
// 2^(P + 1): all exact, the bound is 0 and y rounded to float is x_k.
//
// Where the ends round to two neighbouring floats, t is compared exactly
// with their midpoint: t = N 2^e / n with N = A (n - k) + B k for a = A 2^e
// and b = B 2^e, in 128-bit integers. The few other points (near 0, where T
// covers several floats or both zeros, or with bounds too far apart for
// 62-bit A and B) are divided exactly with GMP.

namespace {

using Int128 = __int128;
using Uint128 = unsigned __int128;

constexpr double kRelativeBound = 0x1p-51;  // 4u
constexpr int kMostUnitBits = 62;

std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

// |x| = significand * 2^exponent for a nonzero finite float.
struct FloatParts {
  std::int64_t significand;  // with the sign of x
  int exponent;
};

FloatParts partsOf(float x) {
  const std::uint32_t bits = bitsOf(x);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::int64_t fraction = bits & 0x7FFFFF;
  const std::int64_t magnitude = biased == 0 ? fraction : fraction | 0x800000;
  return {(bits >> 31) != 0 ? -magnitude : magnitude, std::max(biased, 1) - 150};
}

int lowestBitExponent(float x) {
  const FloatParts parts = partsOf(x);
  return parts.exponent + std::countr_zero(static_cast<std::uint64_t>(std::abs(parts.significand)));
}

int topBitExponent(float x) {  // |x| < 2^topBitExponent(x)
  const FloatParts parts = partsOf(x);
  return parts.exponent + std::bit_width(static_cast<std::uint64_t>(std::abs(parts.significand)));
}

// x / 2^unitExponent, for a unitExponent at or below the lowest set bit of x
// and a quotient below 2^62.
std::int64_t unitsOf(float x, int unitExponent) {
  if (x == 0) return 0;
  const FloatParts parts = partsOf(x);
  const int shift = parts.exponent - unitExponent;
  return shift >= 0 ? parts.significand * (std::int64_t{1} << shift)
                    : parts.significand / (std::int64_t{1} << -shift);
}

void setUnits(Grid& grid) {
  int lowest = 1000, top = -1000;
  for (float bound : {grid.a, grid.b}) {
    if (bound == 0) continue;
    lowest = std::min(lowest, lowestBitExponent(bound));
    top = std::max(top, topBitExponent(bound));
  }
  if (top < lowest) return;  // both bounds 0: a == b
  const bool powerOfTwo = std::has_single_bit(static_cast<std::uint64_t>(grid.n));
  const int partsLog = std::countr_zero(static_cast<std::uint64_t>(grid.n));
  if (powerOfTwo && top + 1 - (lowest - partsLog) <= 53) {
    grid.spacingBound = 0;
    grid.relativeBound = 0;
  }
  grid.unitExponent = lowest;
  grid.unitsFit = top - lowest <= kMostUnitBits;
  if (grid.unitsFit) {
    grid.aUnits = unitsOf(grid.a, lowest);
    grid.bUnits = unitsOf(grid.b, lowest);
  }
}

double estimateOf(const Grid& grid, long long k) {
  return grid.start + static_cast<double>(k) * grid.spacing;
}

double boundAt(const Grid& grid, double estimate) {
  return grid.spacingBound + grid.relativeBound * std::fabs(estimate);
}

struct Ends {
  float low, high;  // the ends of the bound interval, rounded to float
};

Ends endsOf(double estimate, double bound) {
  return {static_cast<float>(estimate - bound), static_cast<float>(estimate + bound)};
}

// high is the float just above low (both finite, -0 and +0 not counted as
// neighbours).
bool areNeighbours(float low, float high) {
  const std::uint32_t lowBits = bitsOf(low), highBits = bitsOf(high);
  if ((lowBits >> 31) == 0) return highBits == lowBits + 1 && std::isfinite(high);
  return lowBits != 0x80000000u && highBits == lowBits - 1;
}

int signOf(Int128 x) { return (x > 0) - (x < 0); }

int bitLength(Int128 x) {
  const Uint128 magnitude = x < 0 ? -static_cast<Uint128>(x) : static_cast<Uint128>(x);
  const auto high = static_cast<std::uint64_t>(magnitude >> 64);
  return high != 0 ? 128 - std::countl_zero(high)
                   : std::bit_width(static_cast<std::uint64_t>(magnitude));
}

// The sign of x 2^shift - y, shift >= 0, for |x|, |y| < 2^100: a product of
// 110 bits or more exceeds |y| whatever its exact value.
int compareShifted(Int128 x, int shift, Int128 y) {
  if (x == 0) return -signOf(y);
  if (bitLength(x) + shift > 110) return signOf(x);
  const Int128 shifted = x * (Int128{1} << shift);
  return (shifted > y) - (shifted < y);
}

// The sign of t - m for the midpoint m of two neighbouring floats: t = N 2^e
// / n, m = M 2^f with M of 53 bits, so the sign is that of N 2^e - M n 2^f;
// |N| < 2^93 and |M n| < 2^83.
int compareWithMidpoint(const Grid& grid, long long k, float low, float high) {
  const Int128 scaledExact = Int128{grid.aUnits} * (grid.n - k) + Int128{grid.bUnits} * k;
  const double midpoint = (static_cast<double>(low) + static_cast<double>(high)) * 0.5;  // exact
  const auto bits = std::bit_cast<std::uint64_t>(midpoint);
  const auto magnitude =
      static_cast<std::int64_t>((bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52));
  const int midpointExponent = static_cast<int>((bits >> 52) & 0x7FF) - 1075;
  const Int128 scaledMidpoint = Int128{(bits >> 63) != 0 ? -magnitude : magnitude} * grid.n;
  const int shift = grid.unitExponent - midpointExponent;
  return shift >= 0 ? compareShifted(scaledExact, shift, scaledMidpoint)
                    : -compareShifted(scaledMidpoint, -shift, scaledExact);
}

float divideExactly(const Grid& grid, long long k) {
  mpz_t exact, term, parts;
  mpz_inits(exact, term, parts, nullptr);
  setToFloatUnits(exact, grid.a);
  mpz_set_si(parts, grid.n - k);
  mpz_mul(exact, exact, parts);
  setToFloatUnits(term, grid.b);
  mpz_set_si(parts, k);
  mpz_addmul(exact, term, parts);
  mpz_set_si(parts, grid.n);
  const float nearest = nearestFloat(exact, parts, -149);
  mpz_clears(exact, term, parts, nullptr);
  return nearest;
}

// x_k for an interior k whose estimate leaves two or more floats.
float settleAbscissa(const Grid& grid, long long k) {
  const double y = estimateOf(grid, k);
  const Ends ends = endsOf(y, boundAt(grid, y));
  if (bitsOf(ends.low) == bitsOf(ends.high)) return ends.low;
  if (!grid.unitsFit || !areNeighbours(ends.low, ends.high)) return divideExactly(grid, k);
  const int againstMidpoint = compareWithMidpoint(grid, k, ends.low, ends.high);
  if (againstMidpoint < 0) return ends.low;
  if (againstMidpoint > 0) return ends.high;
  return (bitsOf(ends.low) & 1) == 0 ? ends.low : ends.high;  // the even significand
}

// The ends of 64 points (fewer at the end of a block) at a time, in loops
// of a known length that the compiler vectorizes; the bits of unsure only
// where some pair of ends differs.
void estimateBlock(const Grid& grid, long long first, int count, double bound, float* out,
                   std::uint64_t* unsure) {
  for (int word = 0; word * 64 < count; ++word) {
    const int length = std::min(64, count - word * 64);
    const double firstK = static_cast<double>(first + word * 64);
    float* lows = out + word * 64;
    float highs[64];
    const auto endsOfPoint = [&](int j) {
      const Ends ends = endsOf(grid.start + (firstK + j) * grid.spacing, bound);
      lows[j] = ends.low;
      highs[j] = ends.high;
    };
    if (length == 64) {
      for (int j = 0; j < 64; ++j) endsOfPoint(j);
    } else {
      for (int j = 0; j < length; ++j) endsOfPoint(j);
    }
    std::uint32_t differ = 0;
    for (int j = 0; j < length; ++j) differ |= bitsOf(lows[j]) ^ bitsOf(highs[j]);
    std::uint64_t bits = 0;
    for (int j = 0; differ != 0 && j < length; ++j) {
      if (bitsOf(lows[j]) != bitsOf(highs[j])) bits |= std::uint64_t{1} << j;
    }
    unsure[word] = bits;
  }
}

constexpr int kMostBlock = 4096;

void fillInterior(const Grid& grid, long long first, int count, float* out) {
  std::uint64_t unsure[kMostBlock / 64];
  const double largest =
      std::max(std::fabs(estimateOf(grid, first)), std::fabs(estimateOf(grid, first + count - 1)));
  const double bound = boundAt(grid, largest);
  if (grid.vectorEstimate) {
    estimateAbscissaeVector(grid.start, grid.spacing, first, count, bound, out, unsure);
  } else {
    estimateBlock(grid, first, count, bound, out, unsure);
  }
  for (int word = 0; word * 64 < count; ++word) {
    for (std::uint64_t bits = unsure[word]; bits != 0; bits &= bits - 1) {
      const int j = word * 64 + std::countr_zero(bits);
      out[j] = settleAbscissa(grid, first + j);
    }
  }
}

}  // namespace

Grid makeGrid(float a, float b, long long n) {
  Grid grid;
  grid.a = a;
  grid.b = b;
  grid.n = n;
  grid.start = a;
  const double width = static_cast<double>(b) - static_cast<double>(a);
  grid.spacing = width / static_cast<double>(n);
  grid.spacingBound = kRelativeBound * width;
  grid.relativeBound = kRelativeBound;
  setUnits(grid);
  grid.vectorEstimate = exactVectorAvailable();
  return grid;
}

float abscissa(const Grid& grid, long long k) {
  if (k == 0) return grid.a;
  if (k == grid.n) return grid.b;
  if (grid.a == grid.b) return grid.a;
  return settleAbscissa(grid, k);
}

void fillAbscissae(const Grid& grid, long long first, int count, float* out) {
  if (count <= 0) return;
  if (grid.a == grid.b) {
    std::fill(out, out + count, grid.a);
  } else {
    for (int done = 0; done < count; done += kMostBlock) {
      fillInterior(grid, first + done, std::min(count - done, kMostBlock), out + done);
    }
  }
  if (first == 0) out[0] = grid.a;
  if (first + count - 1 == grid.n) out[count - 1] = grid.b;
}
