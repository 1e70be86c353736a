/*
 * Stores the memory stream as a vector of separately allocated 256-byte blocks, so bytes already
 * written never move when the vector grows. Writing locks blocks, growing the vector on demand.
 * FinishWriting then sets the length and trims the spare blocks. Reads copy piece by piece across
 * block boundaries, and every read is limited to the written length.
 */
#include "Runtime/Serialize/BlockMemoryCacher.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

BlockMemoryCacher::BlockMemoryCacher(BaseAllocator& allocator) : m_Allocator(allocator) { m_Blocks.reserve(256); }

BlockMemoryCacher::~BlockMemoryCacher() { ResizeBlocks(0); }

// Slots at or past count are freed before the resize drops their pointers; new slots start null
// and then get a fresh block.
void BlockMemoryCacher::ResizeBlocks(size_t count) {
  for (size_t i = count; i < m_Blocks.size(); ++i) m_Allocator.Deallocate(m_Blocks[i]);
  const size_t oldCount = m_Blocks.size();
  m_Blocks.resize(count, nullptr);
  for (size_t i = oldCount; i < count; ++i) {
    m_Blocks[i] = static_cast<uint8_t*>(m_Allocator.Allocate(kBlockSize));
    Assert(m_Blocks[i] != nullptr);
  }
}

bool BlockMemoryCacher::LockBlock(size_t block, uint8_t** begin, uint8_t** end) {
  const size_t start = block * kBlockSize;
  // A block past the stored length gives an empty range yet succeeds, as CacheBase requires.
  if (block >= m_Blocks.size() || start >= m_Length) {
    *begin = *end = nullptr;
    return true;
  }
  *begin = m_Blocks[block];
  *end = *begin + std::min(kBlockSize, m_Length - start);
  return true;
}

void BlockMemoryCacher::LockBlockForWrite(size_t block, uint8_t** begin, uint8_t** end) {
  ResizeBlocks(std::max(block + 1, m_Blocks.size()));
  *begin = m_Blocks[block];
  *end = *begin + kBlockSize;
}

bool BlockMemoryCacher::FinishWriting(size_t totalLength) {
  m_Length = totalLength;
  // One block more than the length fills is kept: 512 bytes keep 3 blocks, and so do 600.
  ResizeBlocks(totalLength / kBlockSize + 1);
  return true;
}

bool BlockMemoryCacher::ReadDirect(void* destination, size_t position, size_t size) {
  // Compared by subtraction so that position + size cannot overflow.
  if (position > m_Length || m_Length - position < size) return false;
  uint8_t* out = static_cast<uint8_t*>(destination);
  while (size > 0) {
    const size_t block = position / kBlockSize;
    const size_t offset = position - block * kBlockSize;
    const size_t piece = std::min(size, kBlockSize - offset);
    std::memcpy(out, m_Blocks[block] + offset, piece);
    out += piece;
    position += piece;
    size -= piece;
  }
  return true;
}
