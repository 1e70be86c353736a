/*
 * Hands out fixed-size blocks cut from malloc'ed bubbles. Free blocks are chained through their
 * own first word, so Allocate pops the head of the list and Deallocate pushes onto it. The
 * constructor adds the first bubble, and Allocate adds another whenever the list runs dry.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Utilities/LogAssert.h"

namespace {
// A free block holds the address of the next one, so it must fit and align a pointer.
size_t PoolBlockSize(size_t requested) {
  const size_t size = std::max(requested, sizeof(void*));
  // Rounds up to pointer alignment: on a 64-bit target, 4 becomes 8 and 20 becomes 24.
  return (size + alignof(void*) - 1) & ~(alignof(void*) - 1);
}

void*& NextOf(void* block) { return *static_cast<void**>(block); }
}  // namespace

MemoryPool::MemoryPool(bool /*threadCheck*/, const char* /*name*/, size_t blockSize, size_t bubbleSize)
    : m_BlockSize(PoolBlockSize(blockSize)), m_BubbleSize(bubbleSize), m_BlocksPerBubble(bubbleSize / m_BlockSize) {
  AddBubble();
}

MemoryPool::~MemoryPool() { DeallocateAll(); }

void MemoryPool::AddBubble() {
  if (!m_AllowGrowth) return;
  char* bubble = static_cast<char*>(std::malloc(m_BubbleSize));
  if (!bubble) {
    ErrorString("out of memory!");
    return;
  }
  m_Bubbles.push_back(bubble);
  if (m_BlocksPerBubble == 0) return;
  // Chain the blocks in address order ahead of whatever was free before.
  for (size_t i = 0; i + 1 < m_BlocksPerBubble; ++i) NextOf(bubble + i * m_BlockSize) = bubble + (i + 1) * m_BlockSize;
  NextOf(bubble + (m_BlocksPerBubble - 1) * m_BlockSize) = m_HeadOfFreeList;
  m_HeadOfFreeList = bubble;
}

void* MemoryPool::Allocate() { return Allocate(m_BlockSize); }

void* MemoryPool::Allocate(size_t size) {
  if (size > m_BlockSize) {
    ErrorString("requested larger amount than block size!");
    return nullptr;
  }
  if (!m_HeadOfFreeList) AddBubble();
  // If the list is still empty here, either malloc failed or growth is off.
  if (!m_HeadOfFreeList) return nullptr;
  void* block = m_HeadOfFreeList;
  m_HeadOfFreeList = NextOf(block);
  return block;
}

void MemoryPool::Deallocate(void* block) {
  if (!block) return;
  NextOf(block) = m_HeadOfFreeList;
  m_HeadOfFreeList = block;
}

void MemoryPool::DeallocateAll() {
  for (void* bubble : m_Bubbles) std::free(bubble);
  m_Bubbles.clear();
  m_HeadOfFreeList = nullptr;
}
