/*
 * Cuts the range into chunks that worker threads claim from one atomic counter, so a thread whose
 * chunks are slow simply takes fewer of them. Each worker writes only to its own ThreadResult, and
 * the results are merged after all threads are joined, so they need no lock. The merge adds the
 * counts and sorts the kept mismatches by bit pattern.
 */
#include "tools/float_sweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Small enough that the last chunks finish together, large enough that the
// shared counter is touched rarely.
constexpr std::uint64_t kChunkSize = 1u << 16;
constexpr int kShownMismatches = 8;

struct Mismatch {
  std::uint32_t bits;
  char text[kMismatchTextSize];
};

// What one thread found. Chunks are taken in increasing order, so a thread's
// first mismatches are its lowest patterns.
struct ThreadResult {
  std::uint64_t checked = 0;
  std::uint64_t mismatches = 0;
  std::vector<Mismatch> first;
};

// The eight exponent bits are all ones for infinities and NaNs: 7F7FFFFF gives FE and is checked,
// 7F800000 gives FF and is skipped.
bool isFinitePattern(std::uint32_t bits) { return ((bits >> 23) & 0xFF) != 0xFF; }

void sweepChunks(std::uint64_t first, std::uint64_t count, std::atomic<std::uint64_t>& nextChunk,
                 FloatCheck check, ThreadResult& result) {
  Mismatch found;
  for (;;) {
    // Relaxed order is enough: the counter only has to hand out distinct offsets, and join makes
    // the results visible to the caller.
    std::uint64_t start = nextChunk.fetch_add(kChunkSize, std::memory_order_relaxed);
    if (start >= count) return;
    // The last chunk may be short: a count of 10001 hex gives a second chunk holding one pattern.
    std::uint64_t end = std::min(count, start + kChunkSize);
    for (std::uint64_t i = start; i < end; ++i) {
      auto bits = static_cast<std::uint32_t>(first + i);
      if (!isFinitePattern(bits)) continue;
      ++result.checked;
      if (check(bits, found.text)) continue;
      ++result.mismatches;
      if (result.first.size() < kShownMismatches) {
        found.bits = bits;
        result.first.push_back(found);
      }
    }
  }
}

bool readPattern(const char* text, std::uint32_t& bits) {
  char* end = nullptr;
  unsigned long long value = std::strtoull(text, &end, 16);
  // Refuses text without digits, trailing characters and values above 32 bits, including the
  // maximum strtoull returns on overflow.
  if (end == text || *end != '\0' || value > 0xFFFFFFFFull) return false;
  bits = static_cast<std::uint32_t>(value);
  return true;
}

}  // namespace

int readSweepRange(int argc, char** argv, SweepRange& range) {
  if (argc == 1) return 0;
  // A bound is stored as soon as it is read, so range may already be changed when 1 is returned.
  if (argc == 3 && readPattern(argv[1], range.first) && readPattern(argv[2], range.last) &&
      range.first <= range.last) {
    return 0;
  }
  std::fprintf(stderr,
               "usage: %s [FIRST LAST]\n"
               "  FIRST, LAST: hexadecimal float bit patterns (inclusive); all 2^32 by default\n",
               argv[0]);
  return 1;
}

std::uint64_t sweepFiniteFloats(const char* title, SweepRange range, FloatCheck check) {
  // Needs 64 bits, since the full range holds 2^32 patterns; first must not exceed last.
  const std::uint64_t count = std::uint64_t{range.last} - range.first + 1;
  // hardware_concurrency may return 0 when the count is unknown.
  unsigned threadCount = std::max(1u, std::thread::hardware_concurrency());
  std::printf("%s: patterns %08X to %08X, %u threads\n", title, range.first, range.last, threadCount);
  std::fflush(stdout);

  auto started = std::chrono::steady_clock::now();
  std::atomic<std::uint64_t> nextChunk{0};
  // Sized before any thread starts and not resized later, since the threads hold references to its
  // elements.
  std::vector<ThreadResult> results(threadCount);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < threadCount; ++t) {
    threads.emplace_back(sweepChunks, std::uint64_t{range.first}, count, std::ref(nextChunk), check,
                         std::ref(results[t]));
  }
  for (std::thread& thread : threads) thread.join();
  std::chrono::duration<double> wall = std::chrono::steady_clock::now() - started;

  std::uint64_t checked = 0;
  std::uint64_t mismatches = 0;
  std::vector<Mismatch> first;
  for (const ThreadResult& result : results) {
    checked += result.checked;
    mismatches += result.mismatches;
    first.insert(first.end(), result.first.begin(), result.first.end());
  }
  std::sort(first.begin(), first.end(),
            [](const Mismatch& a, const Mismatch& b) { return a.bits < b.bits; });
  // The lowest patterns overall survive this cut, because each is also among the lowest its own
  // thread kept.
  if (first.size() > kShownMismatches) first.resize(kShownMismatches);

  std::printf("finite patterns checked: %llu\n", static_cast<unsigned long long>(checked));
  std::printf("mismatches: %llu\n", static_cast<unsigned long long>(mismatches));
  for (const Mismatch& m : first) std::printf("  %08X  %s\n", m.bits, m.text);
  std::printf("wall time: %.2f s on %u threads\n", wall.count(), threadCount);
  return mismatches;
}
