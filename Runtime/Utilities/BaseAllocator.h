#pragma once
// Common interface of the engine's allocator objects.
#include <cstddef>

class BaseAllocator {
 public:
  virtual ~BaseAllocator() = default;
  // Returns size bytes, or null when they cannot be had.
  virtual void* Allocate(size_t size) = 0;
  virtual void Deallocate(void* p) = 0;
  // True tells a container adapter to take this request from the default
  // allocator instead.
  virtual bool RefusesAllocation(size_t size, const void* hint) const = 0;
  // Whether p (of size bytes), handed back by a container adapter, came from here.
  virtual bool Owns(const void* p, size_t size) const = 0;
  virtual size_t GetAllocatedMemorySize() const { return 0; }
};
