#include "Runtime/Utilities/InstanceIDMap.h"

#include <gtest/gtest.h>

#include "Runtime/Utilities/HashFunctions.h"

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

}  // namespace
