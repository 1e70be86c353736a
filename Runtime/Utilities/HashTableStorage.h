#pragma once
// Bucket storage for the instance-id map. Loading and unloading a level
// makes the map grow to a few megabytes of buckets, shrink back to its
// smallest size and grow again, each time through bucket arrays of the same
// power-of-two sizes. Fresh pages cost far more to fault in than the map
// costs to fill, so large arrays come in huge-page-backed, 2 MB aligned
// blocks, and a freed large array is kept for the next request of its size.
// Small arrays are plain C heap blocks.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace HashTableStorage {
// Arrays of at least this many bytes are large.
constexpr size_t kLargeArrayBytes = size_t(2) << 20;
// bytes of storage, or null when the memory is exhausted.
void* Allocate(size_t bytes);
// Gives back what Allocate(bytes) answered (null is ignored).
void Deallocate(void* storage, size_t bytes);
// Frees the kept large arrays; the next large requests fault fresh pages.
void ReleaseKeptArrays();
// Bytes held in kept large arrays, free for reuse.
size_t GetKeptBytes();
}  // namespace HashTableStorage

// The allocator interface the hash-map library expects of a container
// allocator, over HashTableStorage.
template <class T>
class HashTableAllocator {
 public:
  typedef T value_type;
  typedef size_t size_type;
  typedef ptrdiff_t difference_type;
  typedef T* pointer;
  typedef const T* const_pointer;
  typedef T& reference;
  typedef const T& const_reference;

  HashTableAllocator() = default;
  template <class U>
  HashTableAllocator(const HashTableAllocator<U>&) {}

  pointer address(reference r) const { return &r; }
  const_pointer address(const_reference r) const { return &r; }
  // The library treats null as fatal itself; so does the standard library.
  pointer allocate(size_type n, const_pointer = nullptr) {
    void* storage = HashTableStorage::Allocate(n * sizeof(T));
    if (storage == nullptr) throw std::bad_alloc();
    return static_cast<pointer>(storage);
  }
  void deallocate(pointer p, size_type n) { HashTableStorage::Deallocate(p, n * sizeof(T)); }
  size_type max_size() const { return static_cast<size_type>(-1) / sizeof(T); }
  void construct(pointer p, const T& value) { new (p) T(value); }
  void destroy(pointer p) { p->~T(); }

  template <class U>
  struct rebind {
    typedef HashTableAllocator<U> other;
  };
};

template <class T, class U>
bool operator==(const HashTableAllocator<T>&, const HashTableAllocator<U>&) {
  return true;
}
template <class T, class U>
bool operator!=(const HashTableAllocator<T>&, const HashTableAllocator<U>&) {
  return false;
}
