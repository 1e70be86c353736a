#pragma once
// Allocator view of a block arena for short-lived data; frees nothing itself
// (the memory returns when the arena is reset). Created around one operation.
#include "Runtime/Utilities/BaseAllocator.h"
#include "Runtime/Utilities/BlockArena.h"

class TemporaryAllocator : public BaseAllocator {
 public:
  explicit TemporaryAllocator(BlockArena& arena) : m_Arena(arena) {}

  // Aligned for any fundamental type.
  void* Allocate(size_t size) override;
  void Deallocate(void*) override {}
  bool RefusesAllocation(size_t, const void*) const override { return false; }
  bool Owns(const void*, size_t) const override { return true; }

 private:
  BlockArena& m_Arena;  // not owned
};
