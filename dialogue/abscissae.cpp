#include "dialogue/abscissae.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

#include "console/platform_config.h"

namespace {

// The walk's plain form: one addition for each abscissa.
long long countAbscissaeOneByOne(float a, float b, float passo) {
  long long count = 0;
  for (float ind = a; !(ind > b); ++count) {
    float next = ind + passo;
    if (!(next > ind)) return -1;  // also for a step that is NaN
    ind = next;
  }
  return count;
}

// The bits of a binary32 float: the sign, 8 bits of exponent, 23 of
// fraction. Within one power of two the floats of one sign are consecutive
// integers, and the floats from 0 to 2^-125 are too, with one spacing.
using Bits = std::uint32_t;
constexpr Bits kSignBit = 0x80000000u;
constexpr Bits kMagnitudeBits = 0x7fffffffu;
constexpr Bits kInfinityBits = 0x7f800000u;
constexpr int kFractionBits = 23;
// Spacings from 0 up to the top of a power of two: 2^24.
constexpr Bits kUnitsBelowTop = Bits{1} << (kFractionBits + 1);
constexpr long long kEndless = LLONG_MAX;

Bits bitsOf(float v) { return std::bit_cast<Bits>(v); }
float floatOf(Bits bits) { return std::bit_cast<float>(bits); }

// A finite magnitude as units * 2^(scale - 150): the spacing of the floats
// there is 2^(scale - 150), and units (below 2^24) counts it. The
// subnormals share scale 1 with the lowest power of two.
struct Scaled {
  int scale;
  Bits units;
};
Scaled scaled(Bits magnitude) {
  const int scale = std::max(static_cast<int>(magnitude >> kFractionBits), 1);
  return {scale, magnitude - (static_cast<Bits>(scale - 1) << kFractionBits)};
}

// passo in spacings of a given scale: whole + fraction, and how the
// fraction stands to one half.
struct StepInUnits {
  Bits whole;
  int half;      // -1 below one half (or no fraction), 0 exactly one half, 1 above
  bool inexact;  // a fraction at all
};
bool stepInUnits(Bits passoMagnitude, int scale, StepInUnits& step) {
  const Scaled p = scaled(passoMagnitude);
  const int shift = scale - p.scale;
  // Larger spacings in passo than in the abscissa: passo is 2^24 spacings
  // or more, and no step stays within a power of two.
  if (shift < 0) return false;
  if (shift == 0) {
    step = {p.units, -1, false};
    return true;
  }
  if (shift > 32) {  // p.units < 2^24, far below one half of the spacing
    step = {0, -1, true};
    return true;
  }
  const std::uint64_t units = p.units;
  const std::uint64_t rest = units & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t halfSpacing = std::uint64_t{1} << (shift - 1);
  step = {static_cast<Bits>(units >> shift), rest < halfSpacing ? -1 : rest == halfSpacing ? 0 : 1,
          rest != 0};
  return true;
}

// Whether a sum of units + whole + fraction (or a difference) rounds to the
// farther of the two neighbouring integers: above one half, or exactly one
// half from an odd nearer one (round half to even; nearer is units + whole,
// or units - whole, which has the same parity).
Bits roundsFarther(int half, Bits nearer) { return half > 0 || (half == 0 && (nearer & 1)) ? 1 : 0; }

// A stretch of the walk from an abscissa x: the steps after which the
// abscissa is still within the power of two (of the same sign) where x
// lies. In it every step moves the abscissa by move spacings, the first
// one by firstMove (which differs only where the exact sum lies halfway
// between two floats, rounded to the even one: from then on every sum
// rounds the same way), so the bits of the abscissae after 1, 2, ... steps
// are first, first + stride, ...
struct Stretch {
  Bits first;       // the abscissa after the first step
  Bits stride;      // added to the bits at each further step (modulo 2^32)
  Bits move;        // spacings a step moves (|stride|), after the first
  long long steps;  // at least 1; kEndless when the abscissa stops moving
};

// The stretch from x, or false where the first step already leaves the
// power of two (or x is not finite): that step is made by an addition.
bool stretchFrom(float x, float passo, Stretch& s) {
  const Bits bits = bitsOf(x);
  const Bits magnitude = bits & kMagnitudeBits;
  if (magnitude >= kInfinityBits) return false;
  const bool negative = (bits & kSignBit) != 0 && magnitude != 0;
  const Scaled at = scaled(magnitude);
  StepInUnits step;
  if (!stepInUnits(bitsOf(passo) & kMagnitudeBits, at.scale, step)) return false;
  const Bits m = at.units;
  const Bits q = step.whole;
  const Bits firstMove = q + roundsFarther(step.half, m + q);
  const Bits move = q + roundsFarther(step.half, q);  // from an even abscissa on
  const Bits base = static_cast<Bits>(at.scale - 1) << kFractionBits;
  if (!negative) {
    // Towards +infinity: a step from m spacings stays while its exact sum,
    // m + passo, is below 2^24 spacings (the sum may round up to exactly
    // 2^24, the next power of two, or infinity at the top of the range).
    if (m + q >= kUnitsBelowTop) return false;
    const Bits last = kUnitsBelowTop - 1 - q;  // the highest m a step may start from
    const Bits m1 = m + firstMove;
    s = {base + m1, move, move,
         m1 > last ? 1 : move == 0 ? kEndless : 2 + static_cast<long long>((last - m1) / move)};
    return true;
  }
  // Towards 0: a step from m spacings stays while the exact magnitude,
  // m - passo, is at least 2^23 spacings (where the spacing halves), or,
  // at scale 1, where every sum is exact, above 0.
  const Bits lowest = at.scale > 1 ? kUnitsBelowTop / 2 : 1;
  const Bits least = lowest + q + (step.inexact ? 1 : 0);  // the lowest m a step may start from
  if (m < least) return false;
  const Bits m1 = m - firstMove;
  s = {kSignBit | (base + m1), Bits{0} - move, move,
       m1 < least ? 1 : move == 0 ? kEndless : 2 + static_cast<long long>((m1 - least) / move)};
  return true;
}

// The abscissa after taken steps of the stretch (1 to s.steps).
float stretchAbscissa(const Stretch& s, long long taken) {
  return floatOf(s.first + static_cast<Bits>(taken - 1) * s.stride);
}

// Floats in their order as unsigned integers: x < y exactly when
// orderKey(x) < orderKey(y), for floats that are not NaN and not -0.
Bits orderKey(Bits bits) { return (bits & kSignBit) ? ~bits : bits | kSignBit; }

}  // namespace

bool walkSplitsExactly(float passo) {
  return kFloatIsBinary32RoundedInFloat && std::isfinite(passo) && passo > 0;
}

long long countAbscissae(float a, float b, float passo) {
  if (!walkSplitsExactly(passo)) return countAbscissaeOneByOne(a, b, passo);
  // The abscissae of a stretch are never 0 and never NaN; b is compared on
  // its key as +0 for -0, and as above every float for NaN, which no
  // abscissa is above.
  const Bits top = std::isnan(b) ? ~Bits{0} : orderKey(bitsOf(b == 0 ? 0.0f : b));
  if (a > b) return 0;
  long long count = 1;
  float x = a;  // the last abscissa counted
  for (;;) {
    Stretch s;
    if (stretchFrom(x, passo, s)) {
      if (s.first == bitsOf(x)) return -1;  // x repeats
      const Bits firstKey = orderKey(s.first);
      if (firstKey > top) return count;
      if (s.steps == kEndless) return -1;  // the first abscissa of the stretch repeats
      const long long within =
          std::min<long long>(s.steps, static_cast<long long>((top - firstKey) / s.move) + 1);
      count += within;
      if (within < s.steps) return count;
      x = stretchAbscissa(s, s.steps);
    }
    const float next = x + passo;
    if (next > b) return count;
    if (!(next > x)) return -1;
    ++count;
    x = next;
  }
}

float abscissaAfter(float x, float passo, long long steps) {
  const bool splits = walkSplitsExactly(passo);
  while (steps > 0) {
    Stretch s;
    if (splits && stretchFrom(x, passo, s)) {
      const long long taken = std::min(steps, s.steps);
      x = stretchAbscissa(s, taken);
      steps -= taken;
      continue;
    }
    const float next = x + passo;
    if (bitsOf(next) == bitsOf(x)) return x;  // it stays there for ever
    x = next;
    --steps;
  }
  return x;
}

void fillAbscissaeFrom(float start, float passo, float* out, int count) {
  if (count <= 0) return;
  out[0] = start;
  const bool splits = walkSplitsExactly(passo);
  float x = start;
  for (int k = 1; k < count;) {
    Stretch s;
    if (splits && stretchFrom(x, passo, s)) {
      const int n = static_cast<int>(std::min<long long>(count - k, s.steps));
      // Hot: a block of a run is one stretch or two, written by vector
      // integer additions, 8 abscissae an instruction, instead of a chain
      // of 4096 dependent float additions.
      const Bits first = s.first, stride = s.stride;
      for (int j = 0; j < n; ++j) out[k + j] = floatOf(first + static_cast<Bits>(j) * stride);
      k += n;
      x = out[k - 1];
    } else {
      x = x + passo;
      out[k++] = x;
    }
  }
}

int fillAbscissae(float& ind, float b, float passo, float* out, int capacity) {
  // A local copy: out could alias ind, which would force every step through
  // memory.
  float next = ind;
  int count = 0;
  while (count < capacity && !(next > b)) {
    out[count++] = next;
    next = next + passo;
  }
  ind = next;
  return count;
}
