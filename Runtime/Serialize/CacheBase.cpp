/*
 * Copies a byte range out of any cache through its block interface alone, one block at a time.
 */
#include "Runtime/Serialize/CacheBase.h"

#include <algorithm>
#include <cstring>

bool ReadThroughBlocks(CacheBase& cache, void* destination, size_t position, size_t size) {
  uint8_t* out = static_cast<uint8_t*>(destination);
  const size_t blockSize = cache.GetBlockSize();
  while (size > 0) {
    const size_t block = position / blockSize;
    const size_t offset = position - block * blockSize;
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    const bool locked = cache.LockBlock(block, &begin, &end);
    // A failed lock or an offset at the block's end gives no bytes and ends the copy with false;
    // block size 256 and position 300 give block 1, offset 44.
    const size_t available = (locked && begin + offset < end) ? static_cast<size_t>(end - begin) - offset : 0;
    const size_t piece = std::min(available, size);
    if (piece > 0) std::memcpy(out, begin + offset, piece);
    // Unlocked even when nothing was copied, so a failed block is not left pinned.
    cache.UnlockBlock(block);
    if (piece == 0) return false;
    out += piece;
    position += piece;
    size -= piece;
  }
  return true;
}
