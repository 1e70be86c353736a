/*
 * Keeps two lists under one mutex: releases queued in order, and records tracked by address with
 * their release function. Queueing a release untracks its record, so a record is released by at
 * most one of the two drains. Each drain swaps its list out under the lock and calls the functions
 * after unlocking.
 */
#include "Runtime/Threads/MainThreadReleaseQueue.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/Threads/Mutex.h"

namespace {

struct QueuedRelease {
  MainThreadReleaseFunction release;
  void* record;
};

// The one queue of the process; made on first use so that finalisers that
// run during static destruction still find it.
struct ReleaseQueue {
  Mutex mutex;
  std::vector<QueuedRelease> pending;  // mutex
  std::unordered_map<void*, MainThreadReleaseFunction> tracked;  // mutex
};

ReleaseQueue& GetQueue() {
  // Allocated and never deleted, so its destructor never runs and the queue outlives static
  // destruction.
  static ReleaseQueue* queue = new ReleaseQueue;
  return *queue;
}

}  // namespace

void QueueMainThreadRelease(MainThreadReleaseFunction release, void* record) {
  if (!release) return;
  ReleaseQueue& queue = GetQueue();
  Mutex::AutoLock lock(queue.mutex);
  queue.tracked.erase(record);
  queue.pending.push_back({release, record});
}

void TrackManagedRecord(MainThreadReleaseFunction release, void* record) {
  if (!release || !record) return;
  ReleaseQueue& queue = GetQueue();
  Mutex::AutoLock lock(queue.mutex);
  // Tracking a record again replaces its release function.
  queue.tracked[record] = release;
}

size_t ReleaseTrackedRecords() {
  ReleaseQueue& queue = GetQueue();
  std::unordered_map<void*, MainThreadReleaseFunction> batch;
  {
    Mutex::AutoLock lock(queue.mutex);
    batch.swap(queue.tracked);
  }
  // Runs in the map's unspecified order, unlike queued releases.
  for (const auto& entry : batch) entry.second(entry.first);
  return batch.size();
}

size_t DrainMainThreadReleases() {
  ReleaseQueue& queue = GetQueue();
  std::vector<QueuedRelease> batch;
  {
    Mutex::AutoLock lock(queue.mutex);
    batch.swap(queue.pending);
  }
  // Outside the lock: a release may queue further releases.
  for (const QueuedRelease& entry : batch) entry.release(entry.record);
  return batch.size();
}

size_t GetQueuedMainThreadReleaseCount() {
  ReleaseQueue& queue = GetQueue();
  Mutex::AutoLock lock(queue.mutex);
  return queue.pending.size();
}
