#include "Runtime/Utilities/KorvoDefaultAllocator.h"

#include <cstdlib>

void* KorvoDefaultAllocator::Allocate(size_t size) { return std::malloc(size); }

void KorvoDefaultAllocator::Deallocate(void* p) { std::free(p); }

KorvoDefaultAllocator& GetDefaultAllocator() {
  // Never destroyed: objects freed by other files' static destructors still reach it.
  static KorvoDefaultAllocator* const allocator = new KorvoDefaultAllocator();
  return *allocator;
}
