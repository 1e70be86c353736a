#pragma once
// Fixed-size blocks carved from larger malloc'ed bubbles, with a free list:
// the last block freed is the first reused. Bubbles go back to the heap only
// with DeallocateAll or destruction. Not thread-safe: one thread at a time.
#include <cstddef>
#include <vector>

class MemoryPool {
 public:
  // threadCheck and name are accepted for the callers' bookkeeping and not
  // used. Blocks are at least pointer-sized and pointer-aligned. Creates the
  // first bubble at once.
  MemoryPool(bool threadCheck, const char* name, size_t blockSize, size_t bubbleSize);
  ~MemoryPool();
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

  // One block, or null when no bubble can be added.
  void* Allocate();
  // Like Allocate(); reports and returns null when size exceeds the block size.
  void* Allocate(size_t size);
  // Puts the block at the head of the free list; null is ignored.
  void Deallocate(void* block);
  // Frees every bubble; blocks handed out before become invalid.
  void DeallocateAll();

  size_t GetBlockSize() const { return m_BlockSize; }
  size_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
  size_t GetBubbleCount() const { return m_Bubbles.size(); }

 private:
  void AddBubble();

  const size_t m_BlockSize;
  const size_t m_BubbleSize;
  const size_t m_BlocksPerBubble;
  std::vector<void*> m_Bubbles;  // owned (malloc)
  void* m_HeadOfFreeList = nullptr;
  bool m_AllowGrowth = true;
};
