#pragma once
// The map from instance id to object: a sparsehash dense hash map keyed by
// 32-bit signed ids with the engine's integer hash. -1 marks an empty bucket
// and -2 a deleted one; neither can be an instance id (ids are even).
// Growth and shrinking are the library's defaults (grow past half full,
// shrink below a fifth, never below 32 buckets once it has grown). The
// buckets live in HashTableStorage, which keeps the large arrays that a
// shrink gives back for the growth that follows.
#include <cstddef>
#include <functional>
#include <sparsehash/dense_hash_map>

#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/HashTableStorage.h"

constexpr int kInstanceIDMapEmptyKey = -1;
constexpr int kInstanceIDMapDeletedKey = -2;
// Bucket count of the process-wide map at creation.
constexpr size_t kInstanceIDMapInitialBuckets = 0x20000;

template <class T>
class InstanceIDMap : public google::dense_hash_map<int, T*, InstanceIDHash, std::equal_to<int>,
                                                    HashTableAllocator<std::pair<const int, T*>>> {
  typedef google::dense_hash_map<int, T*, InstanceIDHash, std::equal_to<int>,
                                 HashTableAllocator<std::pair<const int, T*>>>
      Base;

 public:
  // Starts with the smallest power-of-two bucket count that holds
  // initialBuckets / 2 - 1 entries without growing, i.e. initialBuckets
  // itself when that is a power of two of at least 4.
  explicit InstanceIDMap(size_t initialBuckets = 32) : Base(initialBuckets / 2 - 1) {
    this->set_empty_key(kInstanceIDMapEmptyKey);
    this->set_deleted_key(kInstanceIDMapDeletedKey);
  }

  // The mapped object, or null when the id is not in the map.
  T* Lookup(int instanceID) const {
    typename Base::const_iterator it = this->find(instanceID);
    return it == this->end() ? nullptr : it->second;
  }

  // Starts fetching the bucket where the search for instanceID begins (its
  // hash masked by the bucket count) into the cache, for an id about to be
  // entered or looked up; changes nothing. The ids are spread over a table
  // of megabytes, so an entry otherwise waits for memory. The bucket's
  // local iterator only points at it: nothing is read here. Always inlined:
  // the compiler takes a function that only prefetches for one without
  // effect and drops calls to it.
  __attribute__((always_inline)) void PrefetchBucket(int instanceID) const {
    const size_t bucket = InstanceIDHash()(instanceID) & (this->bucket_count() - 1);
    // A read prefetch: an entry reads its bucket before writing it.
    __builtin_prefetch(&*this->begin(bucket), 0, 3);
  }
};
