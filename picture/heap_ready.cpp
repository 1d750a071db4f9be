#include "picture/heap_ready.h"

#include <cstdlib>

#include "base/platform_config.h"

#if NEWTON_HAVE_MALLOPT
#include <malloc.h>
#endif

namespace {

// Above any heap this program's pictures use: the heap is never trimmed.
constexpr int kKeptFreeBytes = 64 << 20;
constexpr int kOwnMappingBytes = 4 << 20;
// No page is smaller.
constexpr long kTouchStride = 4096;

}  // namespace

void* heapBlockToReady(long bytes) {
#if NEWTON_HAVE_MALLOPT
  // Setting either threshold also stops glibc from moving them as blocks
  // come and go.
  if (mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes) == 0 || mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes) == 0)
    return nullptr;
  return std::malloc(static_cast<std::size_t>(bytes));
#else
  (void)bytes;
  return nullptr;
#endif
}

// A byte of each page written through a volatile pointer: a memset just
// before free is a dead store that the compiler leaves out, and did.
void readyHeapBlock(void* block, long bytes) {
  if (block == nullptr || bytes <= 0) {
    std::free(block);
    return;
  }
  volatile unsigned char* const bytesOf = static_cast<unsigned char*>(block);
  for (long at = 0; at < bytes; at += kTouchStride) bytesOf[at] = 0;
  bytesOf[bytes - 1] = 0;
  std::free(block);
}
