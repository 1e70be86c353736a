#pragma once
// The process-wide allocator through which engine objects are created and
// destroyed and on which container adapters fall back. Blocks of up to 512
// bytes (most objects) come from the small-block heap, larger ones from the
// C heap, which creating the allocator configures to keep freed pages for
// reuse (see the source).
#include <cstdint>

#include "Runtime/Utilities/BaseAllocator.h"

class KorvoDefaultAllocator : public BaseAllocator {
 public:
  KorvoDefaultAllocator();
  void* Allocate(size_t size) override;
  void Deallocate(void* p) override;
  bool RefusesAllocation(size_t, const void*) const override { return false; }
  bool Owns(const void*, size_t) const override { return true; }
  size_t GetAllocatedMemorySize() const override { return m_AllocatedBytes; }

 private:
  uint32_t m_AllocatedBytes = 0;  // not tracked; stays 0
};

// The single instance; usable from static initialisation on, lives until exit.
KorvoDefaultAllocator& GetDefaultAllocator();
