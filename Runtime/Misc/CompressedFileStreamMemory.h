#pragma once
// The web-stream decoder that keeps the decompressed data in memory, in
// blocks of MemoryCacherReadBlocks::kBlockSize bytes through which the
// persistent manager later reads the stream's serialized files. The block
// array covers the whole uncompressed size; each block is allocated when the
// output first reaches it, so a container that claims more than it holds
// costs only the pointer array.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Misc/CompressedFileStream.h"

class CompressedFileStreamMemory : public CompressedFileStream {
 public:
  static constexpr size_t kBlockSize = 0x19000;

  CompressedFileStreamMemory() = default;
  ~CompressedFileStreamMemory() override;

  void ProcessDecompressedData(size_t count) override;
  // Records the file only when its bytes have all been decompressed.
  void AddFile(const std::string& name, uint32_t start, uint32_t end) override;
  StorageKind GetStorageKind() const override { return kMemoryStorage; }

  // Re-reads the directory from the first block (the directory must lie in
  // it); true while no block exists yet. Main thread.
  bool ReadDirectoryFromBlocks();
  // The block array (null until the first output); owned by the decoder.
  uint8_t** GetBlocks() const { return m_Blocks.load(std::memory_order_acquire); }

 private:
  std::atomic<uint8_t**> m_Blocks{nullptr};
  size_t m_BlockCount = 0;
};
