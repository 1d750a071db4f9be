#pragma once

// Runs a check over a range of float bit patterns on every core and prints a
// summary; shared by the exhaustive checking tools.

#include <cstdint>

// Size of the text a check writes about one mismatch.
constexpr int kMismatchTextSize = 256;

// Checks the float with the given bit pattern; on a mismatch returns false
// and writes a one-line description (NUL-terminated) into mismatch.
// Called from many threads at once.
using FloatCheck = bool (*)(std::uint32_t bits, char* mismatch);

// The bit patterns to sweep, inclusive.
struct SweepRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0xFFFFFFFF;
};

// Reads the optional "FIRST LAST" arguments (hexadecimal bit patterns, "0x"
// optional) into range. Returns 0, or 1 after printing the usage to stderr.
int readSweepRange(int argc, char** argv, SweepRange& range);

// Applies check to every finite float in range, on as many threads as the
// machine has cores, and prints to stdout the patterns checked, the
// mismatches with the first few of them, the wall time and the thread count.
// Returns the number of mismatches.
std::uint64_t sweepFiniteFloats(const char* title, SweepRange range, FloatCheck check);
