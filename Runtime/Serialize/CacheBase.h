#pragma once
// A byte stream seen as fixed-size blocks. Block i covers positions
// [i * GetBlockSize(), (i + 1) * GetBlockSize()); the last block is shorter.
// Every block size is a multiple of 4. CacheReader and CacheWriter stream
// through this interface; the caches themselves know nothing of objects.
#include <cstddef>
#include <cstdint>
#include <string>

class CacheBase {
 public:
  virtual ~CacheBase() = default;

  // Makes the block's bytes available in [*begin, *end) and pins them until
  // UnlockBlock. Answers false when the bytes could not be had (a failed disk
  // read); the range is then empty and must not be used. A block at or past
  // the stream's end answers an empty range and true.
  virtual bool LockBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
  // As LockBlock for writing; grows the storage to include the block.
  // Read-only caches answer an empty range.
  virtual void LockBlockForWrite(size_t block, uint8_t** begin, uint8_t** end) = 0;
  virtual void UnlockBlock(size_t block) = 0;
  // Fixes the final length of written data; false when the cache cannot be
  // written.
  virtual bool FinishWriting(size_t totalLength) = 0;
  virtual size_t GetStreamLength() const = 0;
  // Copies size bytes at position without going through the pinned blocks;
  // false when they could not all be read.
  virtual bool ReadDirect(void* destination, size_t position, size_t size) = 0;
  // Answers false in every cache of the engine.
  virtual bool IsSpecialCache() const { return false; }
  virtual size_t GetBlockSize() const = 0;
  // A path or label for messages.
  virtual std::string GetStreamName() const = 0;
};

// Copies [position, position + size) by locking, copying from and unlocking
// each block it touches, in order. False when a block could not be read or
// the range passes the stream's end (what was copied stays copied).
bool ReadThroughBlocks(CacheBase& cache, void* destination, size_t position, size_t size);
