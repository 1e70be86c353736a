#include "Runtime/Utilities/HashTableStorage.h"

#include <sys/mman.h>

#include <mutex>

namespace {

// Sizes are powers of two times the bucket size, so a few slots hold one of
// every size a map passes through.
constexpr int kKeptSlots = 48;

struct KeptArray {
  void* storage = nullptr;
  size_t bytes = 0;
};

struct KeptArrays {
  std::mutex mutex;
  KeptArray slots[kKeptSlots];
};

// Never destroyed: maps that static destructors free still give back here.
KeptArrays& GetKeptArrays() {
  static KeptArrays* const kept = new KeptArrays;
  return *kept;
}

size_t RoundToLargeBlocks(size_t bytes) {
  return (bytes + HashTableStorage::kLargeArrayBytes - 1) & ~(HashTableStorage::kLargeArrayBytes - 1);
}

}  // namespace

namespace HashTableStorage {

void* Allocate(size_t bytes) {
  if (bytes < kLargeArrayBytes) return std::malloc(bytes != 0 ? bytes : 1);
  KeptArrays& kept = GetKeptArrays();
  {
    std::lock_guard<std::mutex> lock(kept.mutex);
    for (KeptArray& slot : kept.slots) {
      if (slot.storage == nullptr || slot.bytes != bytes) continue;
      void* storage = slot.storage;
      slot = KeptArray();
      return storage;
    }
  }
  const size_t rounded = RoundToLargeBlocks(bytes);
  void* storage = std::aligned_alloc(kLargeArrayBytes, rounded);
#ifdef MADV_HUGEPAGE
  // Advice only: without huge pages the array works the same.
  if (storage != nullptr) madvise(storage, rounded, MADV_HUGEPAGE);
#endif
  return storage;
}

void Deallocate(void* storage, size_t bytes) {
  if (storage == nullptr) return;
  if (bytes >= kLargeArrayBytes) {
    KeptArrays& kept = GetKeptArrays();
    std::lock_guard<std::mutex> lock(kept.mutex);
    for (KeptArray& slot : kept.slots) {
      if (slot.storage != nullptr) continue;
      slot.storage = storage;
      slot.bytes = bytes;
      return;
    }
  }
  std::free(storage);
}

void ReleaseKeptArrays() {
  KeptArrays& kept = GetKeptArrays();
  std::lock_guard<std::mutex> lock(kept.mutex);
  for (KeptArray& slot : kept.slots) {
    std::free(slot.storage);
    slot = KeptArray();
  }
}

size_t GetKeptBytes() {
  KeptArrays& kept = GetKeptArrays();
  std::lock_guard<std::mutex> lock(kept.mutex);
  size_t total = 0;
  for (const KeptArray& slot : kept.slots)
    if (slot.storage != nullptr) total += slot.bytes;
  return total;
}

}  // namespace HashTableStorage
