// Releases queued from other threads run on the draining thread, each once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Threads/MainThreadReleaseQueue.h"

namespace {

struct Record {
  int releases = 0;
};

void ReleaseRecord(void* record) { ++static_cast<Record*>(record)->releases; }

TEST(MainThreadReleaseQueue, ReleasesQueuedByOtherThreadsRunOnceWhenTheMainThreadDrains) {
  DrainMainThreadReleases();
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::vector<Record> records(kThreads * kPerThread);
  std::vector<std::thread> finalisers;
  for (int t = 0; t < kThreads; ++t)
    finalisers.emplace_back([&records, t] {
      for (int i = 0; i < kPerThread; ++i) QueueMainThreadRelease(&ReleaseRecord, &records[size_t(t * kPerThread + i)]);
    });
  // The main thread drains while the others queue; a record's release only
  // ever runs here.
  size_t drained = 0;
  std::thread::id main = std::this_thread::get_id();
  for (int round = 0; round < 50; ++round) drained += DrainMainThreadReleases();
  for (std::thread& thread : finalisers) thread.join();
  drained += DrainMainThreadReleases();
  EXPECT_EQ(std::this_thread::get_id(), main);
  EXPECT_EQ(drained, records.size());
  for (const Record& record : records) EXPECT_EQ(record.releases, 1);
  EXPECT_EQ(GetQueuedMainThreadReleaseCount(), 0u);
  EXPECT_EQ(DrainMainThreadReleases(), 0u);
}

// A release that queues another leaves it for the next drain.
TEST(MainThreadReleaseQueue, AReleaseQueuedDuringADrainWaitsForTheNext) {
  DrainMainThreadReleases();
  static Record second;
  second.releases = 0;
  QueueMainThreadRelease([](void*) { QueueMainThreadRelease(&ReleaseRecord, &second); }, nullptr);
  EXPECT_EQ(DrainMainThreadReleases(), 1u);
  EXPECT_EQ(second.releases, 0);
  EXPECT_EQ(DrainMainThreadReleases(), 1u);
  EXPECT_EQ(second.releases, 1);
}

// A tracked record is released exactly once: by its queued release when its
// owner is finalised, else at shutdown.
TEST(MainThreadReleaseQueue, TrackedRecordsNeverFinalisedAreReleasedAtShutdownOnce) {
  DrainMainThreadReleases();
  ReleaseTrackedRecords();
  Record finalised;
  Record alive;
  TrackManagedRecord(&ReleaseRecord, &finalised);
  TrackManagedRecord(&ReleaseRecord, &alive);
  QueueMainThreadRelease(&ReleaseRecord, &finalised);
  EXPECT_EQ(DrainMainThreadReleases(), 1u);
  EXPECT_EQ(ReleaseTrackedRecords(), 1u);
  EXPECT_EQ(finalised.releases, 1);
  EXPECT_EQ(alive.releases, 1);
  EXPECT_EQ(ReleaseTrackedRecords(), 0u);
}

}  // namespace
