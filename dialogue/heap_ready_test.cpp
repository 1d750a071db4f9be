#include "dialogue/heap_ready.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "console/platform_config.h"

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
