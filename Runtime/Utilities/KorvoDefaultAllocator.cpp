#include "Runtime/Utilities/KorvoDefaultAllocator.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#endif

#include "Runtime/Utilities/SmallBlockHeap.h"

namespace {

#if defined(__GLIBC__)
// Unloading a level frees as much object memory as loading the next one
// allocates again. Pages that the C heap hands back to the system have to be
// faulted in afresh, which costs several times more than reading the objects
// into them, so the heap keeps up to this much free memory at its top...
constexpr int kKeptFreeHeapBytes = 256 << 20;
// ...and serves blocks up to the library's largest mapping threshold itself
// (metadata buffers and object tables of large files) instead of mapping and
// unmapping them each time.
constexpr int kLargestHeapBlockBytes = 32 << 20;
// The heap grows in steps this large, so that new memory can be advised
// before it is touched...
constexpr int kHeapGrowthBytes = 32 << 20;
// ...to be backed by pages of SmallBlockHeap::kHugePageBytes: one fault
// fills 2 MB instead of 4 KB.
using SmallBlockHeap::kHugePageBytes;

// End of the heap memory advised so far.
std::atomic<uintptr_t> gAdvisedHeapEnd{0};
#endif

void ConfigureHeap() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, kKeptFreeHeapBytes);
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlockBytes);
  mallopt(M_TOP_PAD, kHeapGrowthBytes);
  gAdvisedHeapEnd.store(reinterpret_cast<uintptr_t>(sbrk(0)) & ~(kHugePageBytes - 1));
#endif
}

// After the heap has grown, advises the new whole huge pages of it for huge
// pages. Advice only: the memory works the same without.
void AdviseHeapGrowth() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(kHugePageBytes - 1);
  uintptr_t advised = gAdvisedHeapEnd.load(std::memory_order_relaxed);
  if (end <= advised || !gAdvisedHeapEnd.compare_exchange_strong(advised, end)) return;
  madvise(reinterpret_cast<void*>(advised), end - advised, MADV_HUGEPAGE);
#endif
}

}  // namespace

KorvoDefaultAllocator::KorvoDefaultAllocator() { ConfigureHeap(); }

void* KorvoDefaultAllocator::Allocate(size_t size) {
  if (SmallBlockHeap::kInUse)
    if (void* block = SmallBlockHeap::Allocate(size)) return block;
  void* memory = std::malloc(size);
  AdviseHeapGrowth();
  return memory;
}

void KorvoDefaultAllocator::Deallocate(void* p) {
  if (SmallBlockHeap::kInUse && SmallBlockHeap::Owns(p))
    SmallBlockHeap::Deallocate(p);
  else
    std::free(p);
}

KorvoDefaultAllocator& GetDefaultAllocator() {
  // Never destroyed: objects freed by other files' static destructors still reach it.
  static KorvoDefaultAllocator* const allocator = new KorvoDefaultAllocator();
  return *allocator;
}
