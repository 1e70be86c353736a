/*
 * Allocates through one BaseAllocator and frees each block back to whichever allocator served it;
 * every copy, rebound ones included, carries the same allocator and flag.
 */
#pragma once
// Standard-library allocator adapter over a BaseAllocator. A request the
// allocator refuses is served by the default allocator, and a flag in the
// pointer's low bit remembers that some memory came from there.
#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/BaseAllocator.h"
#include "Runtime/Utilities/KorvoDefaultAllocator.h"

template <class T>
class LabelAllocator {
 public:
  typedef T value_type;
  template <class U>
  struct rebind {
    typedef LabelAllocator<U> other;
  };

  LabelAllocator() : m_Allocator(reinterpret_cast<uintptr_t>(static_cast<BaseAllocator*>(&GetDefaultAllocator()))) {}
  explicit LabelAllocator(BaseAllocator* allocator) : m_Allocator(reinterpret_cast<uintptr_t>(allocator)) {}
  template <class U>
  LabelAllocator(const LabelAllocator<U>& other) : m_Allocator(other.m_Allocator) {}

  T* allocate(size_t n, const void* hint = nullptr) {
    const size_t bytes = n * sizeof(T);
    BaseAllocator* allocator = GetAllocator();
    if (allocator->RefusesAllocation(bytes, hint)) {
      // The flag is set before the default allocator is asked and is never cleared, so from then
      // on each deallocate of this copy asks the allocator whether it owns the block.
      m_Allocator |= kServedByDefault;
      return static_cast<T*>(GetDefaultAllocator().Allocate(bytes));
    }
    return static_cast<T*>(allocator->Allocate(bytes));
  }

  void deallocate(T* p, size_t n) {
    BaseAllocator* allocator = GetAllocator();
    // Without the flag every block came from the allocator, so Owns is not asked; with it, blocks
    // the allocator does not own go to the default allocator.
    if ((m_Allocator & kServedByDefault) && !allocator->Owns(p, n * sizeof(T)))
      GetDefaultAllocator().Deallocate(p);
    else
      allocator->Deallocate(p);
  }

  BaseAllocator* GetAllocator() const { return reinterpret_cast<BaseAllocator*>(m_Allocator & ~kServedByDefault); }
  bool HasUsedDefaultAllocator() const { return (m_Allocator & kServedByDefault) != 0; }

  template <class U>
  bool operator==(const LabelAllocator<U>& other) const {
    return GetAllocator() == other.GetAllocator();
  }
  template <class U>
  bool operator!=(const LabelAllocator<U>& other) const {
    return !(*this == other);
  }

 private:
  template <class U>
  friend class LabelAllocator;
  static constexpr uintptr_t kServedByDefault = 1;

  // The allocator object's alignment keeps bit 0 of its address clear, which leaves that bit free
  // for the flag; GetAllocator masks it off.
  uintptr_t m_Allocator;  // BaseAllocator* | kServedByDefault
};
