#pragma once
// A fuzz input laid out as a downloaded stream is: in the memory reader's
// fixed-size blocks, the last one zero-padded, and at least one block even
// for an empty input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

class FuzzInputBlocks {
 public:
  FuzzInputBlocks(const uint8_t* data, size_t size) {
    const size_t blockSize = MemoryCacherReadBlocks::kBlockSize;
    for (size_t at = 0; at < size || m_Blocks.empty(); at += blockSize) {
      m_Storage.emplace_back(new uint8_t[blockSize]());
      if (at < size) std::memcpy(m_Storage.back().get(), data + at, std::min(blockSize, size - at));
      m_Blocks.push_back(m_Storage.back().get());
    }
  }
  FuzzInputBlocks(const FuzzInputBlocks&) = delete;
  FuzzInputBlocks& operator=(const FuzzInputBlocks&) = delete;

  uint8_t** data() { return m_Blocks.data(); }

 private:
  std::vector<std::unique_ptr<uint8_t[]>> m_Storage;
  std::vector<uint8_t*> m_Blocks;
};
