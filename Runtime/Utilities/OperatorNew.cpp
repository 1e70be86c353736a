// The program's operator new and delete. Requests up to the small-block
// heap's largest block come from that heap (string bodies, container nodes
// and the like are most of a level's allocations), larger ones from the C
// heap. Address-sanitized builds keep the sanitizer's own, and so do
// thread-sanitized ones, whose runtime the link takes first. The over-aligned
// forms stay the standard library's: they use the C heap on both sides.
#include <cstdlib>
#include <new>

#include "Runtime/Utilities/SmallBlockHeap.h"

#if KORVO_SMALL_BLOCK_HEAP

namespace {

void* AllocateOrThrow(size_t size) {
  if (void* block = SmallBlockHeap::Allocate(size)) return block;
  for (;;) {
    if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* AllocateOrNull(size_t size) noexcept {
  try {
    return AllocateOrThrow(size);
  } catch (...) {
    return nullptr;
  }
}

void Free(void* memory) noexcept {
  if (SmallBlockHeap::Owns(memory))
    SmallBlockHeap::Deallocate(memory);
  else
    std::free(memory);
}

}  // namespace

void* operator new(size_t size) { return AllocateOrThrow(size); }
void* operator new[](size_t size) { return AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* memory) noexcept { Free(memory); }
void operator delete[](void* memory) noexcept { Free(memory); }
void operator delete(void* memory, size_t) noexcept { Free(memory); }
void operator delete[](void* memory, size_t) noexcept { Free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Free(memory); }

#endif
