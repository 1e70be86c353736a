/*
 * Lends 256-byte slices of the vector: reads stop at the lesser of the readable length and the
 * vector's size, and writes grow the vector to whole blocks.
 */
#include "Runtime/Serialize/MemoryCacher.h"

#include <algorithm>
#include <cstring>

bool MemoryCacher::LockBlock(size_t block, uint8_t** begin, uint8_t** end) {
  const size_t start = block * kBlockSize;
  // The readable length may exceed the vector while writing has not finished.
  const size_t limit = std::min(m_Length, m_Data.size());
  // Example: length 600 gives block 2 the 88 bytes from 512; a block past the end gets an empty
  // range at the vector's end and still answers true.
  const size_t size = start < limit ? std::min(kBlockSize, limit - start) : 0;
  *begin = m_Data.data() + std::min(start, m_Data.size());
  *end = *begin + size;
  ++m_LockCount;
  return true;
}

void MemoryCacher::LockBlockForWrite(size_t block, uint8_t** begin, uint8_t** end) {
  // Block 3, for example, needs 1024 bytes.
  const size_t needed = (block + 1) * kBlockSize;
  if (m_Data.size() < needed) m_Data.resize(needed);
  *begin = m_Data.data() + block * kBlockSize;
  *end = *begin + kBlockSize;
  ++m_LockCount;
}

void MemoryCacher::UnlockBlock(size_t) { --m_LockCount; }

bool MemoryCacher::FinishWriting(size_t totalLength) {
  m_Length = totalLength;
  m_Data.resize(totalLength);
  return true;
}

bool MemoryCacher::ReadDirect(void* destination, size_t position, size_t size) {
  if (position > m_Data.size() || m_Data.size() - position < size) return false;
  if (size > 0) std::memcpy(destination, m_Data.data() + position, size);
  return true;
}
