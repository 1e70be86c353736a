#pragma once
// Thread-safe ring queue of fixed-size elements for any number of pushers and
// poppers. Bounded queues refuse or block when full; an unbounded queue
// (capacity 0) starts with 33 slots and doubles when full. One slot always
// stays empty. Elements are copied bytewise.
#include <atomic>
#include <cstddef>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

class BlockingRingQueue {
 public:
  BlockingRingQueue(size_t elementSize, size_t capacity);
  ~BlockingRingQueue();
  BlockingRingQueue(const BlockingRingQueue&) = delete;
  BlockingRingQueue& operator=(const BlockingRingQueue&) = delete;

  // Copies the element in. Returns false when a bounded queue is full and
  // blocking is off, or when growing an unbounded queue fails.
  bool Push(const void* element, bool blocking);
  // Copies the oldest element out. Returns false when empty and not blocking.
  bool Pop(void* destination, bool blocking);
  size_t GetCount();
  size_t GetSlotCount();

 private:
  bool IsFull() const;
  bool Grow();

  Mutex m_PushLock;
  Mutex m_PopLock;
  Semaphore m_ItemsAvailable;
  Semaphore m_SpaceAvailable;
  std::atomic<int> m_WaitingPoppers{0};
  std::atomic<int> m_WaitingPushers{0};
  // The indices publish slots between threads (release on store, acquire on load).
  std::atomic<size_t> m_ReadIndex{0};
  std::atomic<size_t> m_WriteIndex{0};
  size_t m_SlotCount;
  const size_t m_ElementSize;
  const bool m_Growable;
  unsigned char* m_Storage;
};
