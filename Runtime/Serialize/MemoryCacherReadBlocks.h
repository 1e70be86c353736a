#pragma once
// A read-only cache over memory blocks of 100 KB owned by the caller (a
// downloaded stream). Blocks are read in place; writing is not supported.
#include "Runtime/Serialize/CacheBase.h"

class MemoryCacherReadBlocks : public CacheBase {
 public:
  static constexpr size_t kBlockSize = 102400;

  // blocks holds ceil(length / kBlockSize) pointers; neither the array nor
  // the blocks are owned, and both must outlive the cache.
  MemoryCacherReadBlocks(uint8_t** blocks, size_t length) : m_Blocks(blocks), m_Length(length) {}

  bool LockBlock(size_t block, uint8_t** begin, uint8_t** end) override;
  void LockBlockForWrite(size_t, uint8_t** begin, uint8_t** end) override { *begin = *end = nullptr; }
  void UnlockBlock(size_t) override {}
  bool FinishWriting(size_t) override { return false; }
  size_t GetStreamLength() const override { return m_Length; }
  bool ReadDirect(void* destination, size_t position, size_t size) override {
    return ReadThroughBlocks(*this, destination, position, size);
  }
  size_t GetBlockSize() const override { return kBlockSize; }
  std::string GetStreamName() const override { return "none"; }

 private:
  uint8_t** m_Blocks;
  size_t m_Length;
};
