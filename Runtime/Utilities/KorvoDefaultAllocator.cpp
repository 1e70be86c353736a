#include "Runtime/Utilities/KorvoDefaultAllocator.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
#endif

void ConfigureHeap() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, kKeptFreeHeapBytes);
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlockBytes);
#endif
}

}  // namespace

KorvoDefaultAllocator::KorvoDefaultAllocator() { ConfigureHeap(); }

void* KorvoDefaultAllocator::Allocate(size_t size) { return std::malloc(size); }

void KorvoDefaultAllocator::Deallocate(void* p) { std::free(p); }

KorvoDefaultAllocator& GetDefaultAllocator() {
  // Never destroyed: objects freed by other files' static destructors still reach it.
  static KorvoDefaultAllocator* const allocator = new KorvoDefaultAllocator();
  return *allocator;
}
