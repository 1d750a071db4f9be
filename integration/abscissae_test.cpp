#include "integration/abscissae.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <random>
#include <vector>

#include "integration/nearest_check.h"

namespace {

std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

float up(float x, int steps) {  // steps floats above a positive x
  return std::bit_cast<float>(bitsOf(x) + static_cast<std::uint32_t>(steps));
}

mpq_class exactAbscissa(float a, float b, long long n, long long k) {
  const mpq_class width = exactValue(b) - exactValue(a);
  return exactValue(a) +
         width * mpq_class(mpz_class(static_cast<long>(k)), mpz_class(static_cast<long>(n)));
}

struct GridCase {
  float a, b;
  long long n;
  std::vector<long long> extra = {};  // points of interest besides the sampled ones
};

const GridCase kGrids[] = {
    {0, 1, 1},
    {0, 1, 3},
    {0, 1, 10},
    {0, 1, 1000},
    {0, 1, 1 << 20},
    {0, 1, 1 << 25},  // exact in double, a tie at every odd k above n / 2
    {0, 1, 3LL << 28, {3 * ((1 << 27) + 8), 3 * ((1 << 27) + 24), 3 * ((1 << 26) + 4)}},  // ties
    {0, 1, kMostParts},
    {0, 1e9f, kMostParts},  // x_k = k: a tie at every odd k above 2^24
    {-1e9f, 1e9f, kMostParts},
    {1, 2, 1 << 24},
    // n a power of two with bounds two bits too far apart for the estimate to
    // be exact: one of its points rounds the wrong way if taken as exact.
    {-0x1.a85ad2p-1f, 0x1.1fec9cp-10f, 1 << 23, {8377449}},
    {-1, 1, 3},
    {-1, 1, kMostParts - 1},  // odd: the middle points are near 0, not 0
    {-3, 1, 4},
    {-2.5f, 7.25f, 999999937},
    {0.1f, 0.7f, 7},
    {-0.3f, -0.1f, 1000000},
    {-5, -4.5f, 3},
    {0.1f, 1e7f, 1 << 29},
    {-0.0f, 1, 3},
    {-1, -0.0f, 3},
    {-1, 0, 4},
    {2.5f, 2.5f, 5},
    {-0.0f, -0.0f, 2},
    // Subnormal bounds and subnormal abscissae.
    {0, 5 * 0x1p-149f, 3},
    {-7 * 0x1p-149f, 3 * 0x1p-149f, 10},
    {0x1p-149f, 0x1p-126f, 1000},
    {-0x1p-149f, 0x1p-149f, kMostParts},
    // Bounds too far apart for the 128-bit test: GMP settles the close calls.
    {-0x1p-100f, 1, 1 << 25},
    {-0x1p-140f, 1, kMostParts},
    {0x1p-149f, FLT_MAX, kMostParts},
    // Huge bounds.
    {-FLT_MAX, FLT_MAX, kMostParts},
    {-FLT_MAX, FLT_MAX, 2},
    {0, FLT_MAX, 3},
    {FLT_MAX / 2, FLT_MAX, 7},
    {-FLT_MAX, -FLT_MAX / 3, 1 << 29},
    // Intervals of a few floats.
    {1, up(1, 4), 3},
    {1, up(1, 4), kMostParts},
    {3.7f, up(3.7f, 1), kMostParts},
    {-up(1, 2), -1, 7},
    {0x1p-126f, up(0x1p-126f, 3), 1000},
};

// Every point of a small grid; the first and last points, some around the
// quarters and random ones of a large grid.
std::vector<long long> sampledPoints(const GridCase& grid, std::mt19937_64& random) {
  std::vector<long long> points = grid.extra;
  const long long n = grid.n;
  if (n <= 3000) {
    for (long long k = 0; k <= n; ++k) points.push_back(k);
    return points;
  }
  for (long long k = 0; k < 200; ++k) {
    points.push_back(k);
    points.push_back(n - k);
  }
  for (long long quarter = 1; quarter < 4; ++quarter) {
    for (long long k = quarter * n / 4 - 3; k <= quarter * n / 4 + 3; ++k) points.push_back(k);
  }
  for (int j = 0; j < 1500; ++j) points.push_back(static_cast<long long>(random() % (n + 1)));
  return points;
}

TEST(Abscissae, EachIsTheFloatNearestToItsExactValue) {
  std::mt19937_64 random(11);
  for (const GridCase& c : kGrids) {
    const Grid grid = makeGrid(c.a, c.b, c.n);
    EXPECT_EQ(bitsOf(abscissa(grid, 0)), bitsOf(c.a));
    EXPECT_EQ(bitsOf(abscissa(grid, c.n)), bitsOf(c.b));
    int faults = 0;
    for (const long long k : sampledPoints(c, random)) {
      if (k == 0 || k == c.n) continue;
      const float x = abscissa(grid, k);
      const mpq_class t = c.a == c.b ? exactValue(c.a) : exactAbscissa(c.a, c.b, c.n, k);
      const std::string fault =
          c.a == c.b ? (bitsOf(x) == bitsOf(c.a) ? "" : "not a") : nearestFault(t, x);
      if (!fault.empty() && ++faults <= 5) {
        ADD_FAILURE() << fault << ": [" << c.a << ", " << c.b << "] n " << c.n << " k " << k
                      << " gives " << x;
      }
    }
  }
}

TEST(Abscissae, ZerosAndTheBounds) {
  const struct {
    float a, b;
    long long n, k;
    std::uint32_t expected;
  } cases[] = {
      {-1, 1, 2, 1, 0x00000000},  // an exact interior 0 is +0
      {-3, 1, 4, 3, 0x00000000},
      {-0x1p-149f, 0, 3, 2, 0x80000000},          // -1/3 of 2^-149 rounds to -0
      {-0x1p-149f, 0, 3, 1, 0x80000001},          // -2/3 of it to -2^-149
      {-0x1p-149f, 0x1p-149f, 4, 1, 0x80000000},  // -2^-150: a tie to -0
      {-0x1p-149f, 0x1p-149f, 4, 3, 0x00000000},
      {-0.0f, 1, 3, 0, 0x80000000},  // a -0 bound stays -0
      {-1, -0.0f, 3, 3, 0x80000000},
      {2.5f, 2.5f, 5, 3, bitsOf(2.5f)},  // b == a: every abscissa is a
      {-0.0f, -0.0f, 4, 2, 0x80000000},
  };
  for (const auto& c : cases) {
    const Grid grid = makeGrid(c.a, c.b, c.n);
    EXPECT_EQ(bitsOf(abscissa(grid, c.k)), c.expected)
        << c.a << " " << c.b << " " << c.n << " " << c.k;
    float filled[8];
    fillAbscissae(grid, 0, static_cast<int>(c.n + 1), filled);
    EXPECT_EQ(bitsOf(filled[c.k]), c.expected) << c.a << " " << c.b << " " << c.n << " " << c.k;
  }
}

// The blocks of the run, of every length the run may give, at the start,
// the end and in between, including grids where most points need the exact
// test: each equal to abscissa and to the reference.
TEST(Abscissae, BlocksEqualThePointsOneByOne) {
  const struct {
    float a, b;
    long long n;
  } grids[] = {
      {0, 1, 3LL << 28},     {0, 1, 10000000},
      {0, 1e9f, kMostParts}, {-1, 1, kMostParts - 1},
      {0, 1, 1 << 25},       {-0x1p-100f, 1, 1 << 25},
      {2.5f, 2.5f, 5000},    {-0x1p-149f, 0x1p-149f, 6000},
  };
  const int counts[] = {1, 7, 64, 100, 4096, 5000};
  std::vector<float> out(5000);
  for (const auto& g : grids) {
    const Grid grid = makeGrid(g.a, g.b, g.n);
    const long long firsts[] = {0, g.n / 2 + 1, g.n / 4 * 3, g.n + 1 - 5000};
    for (const long long first : firsts) {
      for (const int count : counts) {
        if (first + count - 1 > g.n) continue;
        fillAbscissae(grid, first, count, out.data());
        int faults = 0;
        for (int j = 0; j < count; ++j) {
          const long long k = first + j;
          const float one = abscissa(grid, k);
          bool wrong = bitsOf(out[j]) != bitsOf(one);
          if (!wrong && k != 0 && k != g.n && g.a != g.b && j % 7 == 0) {
            wrong = !nearestFault(exactAbscissa(g.a, g.b, g.n, k), out[j]).empty();
          }
          if (wrong && ++faults <= 5) {
            ADD_FAILURE() << "[" << g.a << ", " << g.b << "] n " << g.n << " block " << first << "+"
                          << count << " k " << k << ": " << out[j] << " against " << one;
          }
        }
      }
    }
  }
}

}  // namespace
