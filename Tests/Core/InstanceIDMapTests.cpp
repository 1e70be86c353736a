#include "Runtime/Utilities/InstanceIDMap.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/HashTableStorage.h"

namespace {

TEST(HashInteger32, MatchesTheSixStepMix) {
  // Known values of the mix (first step adds 0x7ED55D16, last xors 0xB55A4F09).
  EXPECT_EQ(HashInteger32(0u), 0x6B4ED927u);
  EXPECT_EQ(HashInteger32(1u), 0xB48681B6u);
  EXPECT_EQ(InstanceIDHash()(-1), HashInteger32(0xFFFFFFFFu));
}

TEST(InstanceIDMap, StartsWithTheRequestedBucketsAndGrowsPastHalf) {
  InstanceIDMap<int> map(kInstanceIDMapInitialBuckets);
  EXPECT_EQ(map.bucket_count(), kInstanceIDMapInitialBuckets);
  static int dummy;
  for (int i = 1; i <= 65536; ++i) map[-10 - 2 * i] = &dummy;
  EXPECT_EQ(map.bucket_count(), kInstanceIDMapInitialBuckets);  // exactly half is still fine
  map[-10 - 2 * 65537] = &dummy;
  EXPECT_EQ(map.bucket_count(), kInstanceIDMapInitialBuckets * 2);
}

TEST(InstanceIDMap, InsertFindEraseWithReservedKeys) {
  InstanceIDMap<int> map;
  int a = 1, b = 2;
  map[-12] = &a;
  map[10002] = &b;
  EXPECT_EQ(map.Lookup(-12), &a);
  EXPECT_EQ(map.Lookup(10002), &b);
  EXPECT_EQ(map.Lookup(-14), nullptr);
  map.erase(-12);
  EXPECT_EQ(map.Lookup(-12), nullptr);
  EXPECT_EQ(map.size(), 1u);
  map[-12] = &a;  // a deleted bucket is reusable
  EXPECT_EQ(map.Lookup(-12), &a);
}

// Prefetching is a hint only: a map filled with prefetches ahead of every
// entry (also of ids never entered, and across growth) has the same buckets
// in the same order as one filled without.
TEST(InstanceIDMap, PrefetchingLeavesTheBucketsAsTheyWouldBe) {
  static int dummy;
  InstanceIDMap<int> plain(kInstanceIDMapInitialBuckets);
  InstanceIDMap<int> prefetched(kInstanceIDMapInitialBuckets);
  for (int i = 0; i < 70000; ++i) {
    const int id = 2 + 2 * i;
    plain[id] = &dummy;
    prefetched.PrefetchBucket(id + 16);
    prefetched.PrefetchBucket(kInstanceIDMapEmptyKey);
    prefetched[id] = &dummy;
  }
  ASSERT_EQ(prefetched.bucket_count(), plain.bucket_count());
  std::vector<int> plainOrder, prefetchedOrder;
  for (const auto& entry : plain) plainOrder.push_back(entry.first);
  for (const auto& entry : prefetched) prefetchedOrder.push_back(entry.first);
  EXPECT_EQ(prefetchedOrder, plainOrder);
}

// Emptying the map shrinks it to its smallest size on the next insert; growing
// again takes the large bucket arrays that the shrink and the earlier growth
// gave back instead of new ones, and the entries stay right throughout.
TEST(InstanceIDMap, RegrowthAfterAShrinkReusesTheKeptBucketArrays) {
  HashTableStorage::ReleaseKeptArrays();
  constexpr int kCount = 200000;  // grows 0x20000 -> 0x80000 buckets (8 MB)
  static int dummy;
  InstanceIDMap<int> map(kInstanceIDMapInitialBuckets);
  for (int i = 0; i < kCount; ++i) map[-12 - 2 * i] = &dummy;
  ASSERT_EQ(map.bucket_count(), kInstanceIDMapInitialBuckets * 4);
  const size_t keptAfterGrowth = HashTableStorage::GetKeptBytes();
  constexpr size_t kBucketBytes = sizeof(std::pair<const int, int*>);
  // The 0x20000 and 0x40000 bucket arrays that the growth left behind.
  EXPECT_EQ(keptAfterGrowth, kInstanceIDMapInitialBuckets * 3 * kBucketBytes);

  for (int i = 0; i < kCount; ++i) map.erase(-12 - 2 * i);
  map[-10] = &dummy;  // the first insert after the erasures shrinks
  EXPECT_EQ(map.bucket_count(), 32u);
  EXPECT_EQ(HashTableStorage::GetKeptBytes(), keptAfterGrowth + kInstanceIDMapInitialBuckets * 4 * kBucketBytes);

  for (int i = 0; i < kCount; ++i) map[-1000012 - 2 * i] = &dummy;
  EXPECT_EQ(map.bucket_count(), kInstanceIDMapInitialBuckets * 4);
  EXPECT_EQ(HashTableStorage::GetKeptBytes(), keptAfterGrowth);
  EXPECT_EQ(map.size(), size_t(kCount) + 1);
  for (int i = 0; i < kCount; i += 997) EXPECT_EQ(map.Lookup(-1000012 - 2 * i), &dummy);
  EXPECT_EQ(map.Lookup(-12), nullptr);
  HashTableStorage::ReleaseKeptArrays();
  EXPECT_EQ(HashTableStorage::GetKeptBytes(), 0u);
}

}  // namespace
