/*
 * Lends the caller's blocks in place; a block at or past the length gets an empty null range and
 * still succeeds.
 */
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

#include <algorithm>

bool MemoryCacherReadBlocks::LockBlock(size_t block, uint8_t** begin, uint8_t** end) {
  const size_t start = block * kBlockSize;
  if (start >= m_Length) {
    *begin = *end = nullptr;
    return true;
  }
  *begin = m_Blocks[block];
  *end = *begin + std::min(kBlockSize, m_Length - start);
  return true;
}
