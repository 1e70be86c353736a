/*
 * Implements the ring queue as one malloc'd buffer of m_SlotCount element-sized slots, read at
 * m_ReadIndex and written at m_WriteIndex, with equal indices meaning empty. Pushers serialize on
 * the push lock and poppers on the pop lock, so one push and one pop can run together; each side
 * publishes its index with a release store and wakes the other through a semaphore. Growing also
 * takes the pop lock, since it moves data and can change the write index.
 */
#include "Runtime/Threads/BlockingRingQueue.h"

#include <cstdlib>
#include <cstring>

namespace {
// Holds 32 elements before its first doubling.
constexpr size_t kUnboundedInitialSlots = 33;
}  // namespace

BlockingRingQueue::BlockingRingQueue(size_t elementSize, size_t capacity)
    : m_SlotCount(capacity == 0 ? kUnboundedInitialSlots : capacity + 1),
      m_ElementSize(elementSize),
      m_Growable(capacity == 0),
      m_Storage(static_cast<unsigned char*>(std::malloc(m_SlotCount * elementSize))) {}

BlockingRingQueue::~BlockingRingQueue() { std::free(m_Storage); }

bool BlockingRingQueue::IsFull() const {
  return (m_WriteIndex.load(std::memory_order_relaxed) + 1) % m_SlotCount ==
         m_ReadIndex.load(std::memory_order_acquire);
}

bool BlockingRingQueue::Grow() {
  Mutex::AutoLock popLock(m_PopLock);
  const size_t oldSlots = m_SlotCount;
  void* grown = std::realloc(m_Storage, oldSlots * 2 * m_ElementSize);
  if (!grown) return false;
  m_Storage = static_cast<unsigned char*>(grown);
  const size_t write = m_WriteIndex.load(std::memory_order_relaxed);
  const size_t read = m_ReadIndex.load(std::memory_order_relaxed);
  // Example: 4 slots, read 2, write 1 holds slots 2, 3, 0; after growing to 8, slot 0 is copied to
  // slot 4 and write becomes 5. Content that does not wrap needs no move.
  if (write < read) {
    // The content wraps: move its head part after the old end so it stays contiguous.
    std::memcpy(m_Storage + oldSlots * m_ElementSize, m_Storage, write * m_ElementSize);
    m_WriteIndex.store(write + oldSlots, std::memory_order_release);
  }
  m_SlotCount = oldSlots * 2;
  return true;
}

bool BlockingRingQueue::Push(const void* element, bool blocking) {
  Mutex::AutoLock pushLock(m_PushLock);
  for (;;) {
    if (!IsFull()) {
      const size_t write = m_WriteIndex.load(std::memory_order_relaxed);
      std::memcpy(m_Storage + write * m_ElementSize, element, m_ElementSize);
      m_WriteIndex.store((write + 1) % m_SlotCount, std::memory_order_release);
      m_ItemsAvailable.Signal();
      if (m_WaitingPushers.load() > 0) m_SpaceAvailable.Signal();
      return true;
    }
    if (m_Growable) {
      if (!Grow()) return false;
      continue;
    }
    if (!blocking) return false;
    ++m_WaitingPushers;
    m_PushLock.Unlock();
    m_SpaceAvailable.WaitForSignal();
    m_PushLock.Lock();
    --m_WaitingPushers;
  }
}

bool BlockingRingQueue::Pop(void* destination, bool blocking) {
  if (!blocking && m_ReadIndex.load(std::memory_order_acquire) == m_WriteIndex.load(std::memory_order_acquire))
    return false;
  Mutex::AutoLock popLock(m_PopLock);
  for (;;) {
    const size_t read = m_ReadIndex.load(std::memory_order_relaxed);
    if (read != m_WriteIndex.load(std::memory_order_acquire)) {
      std::memcpy(destination, m_Storage + read * m_ElementSize, m_ElementSize);
      m_ReadIndex.store((read + 1) % m_SlotCount, std::memory_order_release);
      m_SpaceAvailable.Signal();
      if (m_WaitingPoppers.load() > 0) m_ItemsAvailable.Signal();
      return true;
    }
    if (!blocking) return false;
    ++m_WaitingPoppers;
    m_PopLock.Unlock();
    m_ItemsAvailable.WaitForSignal();
    m_PopLock.Lock();
    --m_WaitingPoppers;
  }
}

size_t BlockingRingQueue::GetCount() {
  Mutex::AutoLock pushLock(m_PushLock);
  const size_t read = m_ReadIndex.load(std::memory_order_acquire);
  size_t write = m_WriteIndex.load(std::memory_order_relaxed);
  // Unwraps the write index: 4 slots, read 3, write 1 gives 5 - 3 = 2.
  if (write < read) write += m_SlotCount;
  return write - read;
}

size_t BlockingRingQueue::GetSlotCount() {
  Mutex::AutoLock pushLock(m_PushLock);
  return m_SlotCount;
}
