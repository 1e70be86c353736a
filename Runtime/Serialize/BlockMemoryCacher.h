#pragma once
// A growable memory stream of 256-byte blocks taken from an allocator.
// Written data never moves while the stream grows. Cloning reuses one such
// stream for every object it copies (each write starts again at 0).
#include <vector>

#include "Runtime/Serialize/CacheBase.h"
#include "Runtime/Utilities/BaseAllocator.h"

class BlockMemoryCacher : public CacheBase {
 public:
  static constexpr size_t kBlockSize = 256;

  // The allocator is not owned and must outlive the cache.
  explicit BlockMemoryCacher(BaseAllocator& allocator);
  ~BlockMemoryCacher() override;
  BlockMemoryCacher(const BlockMemoryCacher&) = delete;
  BlockMemoryCacher& operator=(const BlockMemoryCacher&) = delete;

  bool LockBlock(size_t block, uint8_t** begin, uint8_t** end) override;
  void LockBlockForWrite(size_t block, uint8_t** begin, uint8_t** end) override;
  void UnlockBlock(size_t) override {}
  // Keeps totalLength / 256 + 1 blocks.
  bool FinishWriting(size_t totalLength) override;
  size_t GetStreamLength() const override { return m_Length; }
  bool ReadDirect(void* destination, size_t position, size_t size) override;
  size_t GetBlockSize() const override { return kBlockSize; }
  std::string GetStreamName() const override { return "MemoryStream"; }

  size_t GetBlockCount() const { return m_Blocks.size(); }

 private:
  // Frees the blocks beyond count and allocates blocks for new slots.
  void ResizeBlocks(size_t count);

  BaseAllocator& m_Allocator;
  std::vector<uint8_t*> m_Blocks;
  size_t m_Length = 0;
};
