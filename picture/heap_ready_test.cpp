#include "picture/heap_ready.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "base/platform_config.h"

namespace {

// The block made ready on another thread is where this thread's next
// allocations are made.
TEST(HeapReady, TheBlockReadiedElsewhereServesThisThreadsAllocations) {
  constexpr long kBytes = 1 << 20;
  unsigned char* block = static_cast<unsigned char*>(heapBlockToReady(kBytes));
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator takes no such settings.
  if (block == nullptr) GTEST_SKIP() << "the sanitizer's allocator has no heap thresholds";
#endif
  if (!NEWTON_HAVE_MALLOPT) {
    EXPECT_EQ(block, nullptr);
    return;
  }
  ASSERT_NE(block, nullptr);
  std::thread other([block] { readyHeapBlock(block, kBytes); });
  other.join();
#if defined(__linux__)
  // Every page of it is there, touched by the other thread.
  const long page = sysconf(_SC_PAGESIZE);
  auto* first = reinterpret_cast<unsigned char*>((reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page);
  const long pages = (block + kBytes - first) / page;
  std::vector<unsigned char> resident(pages);
  ASSERT_EQ(mincore(first, pages * page, resident.data()), 0);
  EXPECT_EQ(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) == 0; }), 0);
#endif
  // zlib's state for one stream, in blocks of 64 KB, and a block of 256 KB,
  // which glibc would map on its own by default.
  for (long size : {64L << 10, 64L << 10, 256L << 10}) {
    auto* made = static_cast<unsigned char*>(std::malloc(size));
    EXPECT_GE(made, block) << size;
    EXPECT_LE(made + size, block + kBytes) << size;
    std::free(made);
  }
}

TEST(HeapReady, NothingToReadyIsNothingDone) { readyHeapBlock(nullptr, 1 << 20); }

}  // namespace
