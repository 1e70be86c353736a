#pragma once
// The node pools named "mempoolalloc": small node-based containers (sets of
// instance ids, lists) take their nodes from a MemoryPool per node size,
// blocks of 0x8000 bytes, made on first use (a function-local static, so
// the first use is thread-safe) and destroyed at exit. Each pool is used by
// one thread at a time, like every MemoryPool.
#include <cstddef>
#include <functional>
#include <new>
#include <set>

#include "Runtime/Utilities/MemoryPool.h"

template <size_t kNodeSize>
MemoryPool& GetMemPoolForNodeSize() {
  static MemoryPool pool(true, "mempoolalloc", kNodeSize, 0x8000);
  return pool;
}

// Single nodes come from the pool of their size; arrays from the heap.
template <class T>
class MemPoolAllocator {
 public:
  typedef T value_type;
  MemPoolAllocator() = default;
  template <class U>
  MemPoolAllocator(const MemPoolAllocator<U>&) {}

  T* allocate(size_t count) {
    if (count == 1) {
      if (void* block = GetMemPoolForNodeSize<sizeof(T)>().Allocate()) return static_cast<T*>(block);
      throw std::bad_alloc();
    }
    return static_cast<T*>(::operator new(count * sizeof(T)));
  }
  void deallocate(T* pointer, size_t count) {
    if (count == 1)
      GetMemPoolForNodeSize<sizeof(T)>().Deallocate(pointer);
    else
      ::operator delete(pointer);
  }
  template <class U>
  bool operator==(const MemPoolAllocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const MemPoolAllocator<U>&) const { return false; }
};

// An ordered set of 32-bit keys (instance ids) with pooled nodes.
typedef std::set<int, std::less<int>, MemPoolAllocator<int>> MemPoolIntSet;

// The pool that MemPoolIntSet's tree nodes come from.
MemoryPool& GetListNodeMemoryPool();
