/*
 * Keeps a stream's decompressed bytes in memory, in lazily allocated blocks indexed from one
 * pointer array. The array is created on the first output and published through an atomic with
 * release order, after m_BlockCount is set, so readers using GetBlocks (acquire) see it fully
 * initialised. AddFile records only entries whose bytes have all arrived, each pointing at the
 * shared block array. ReadDirectoryFromBlocks re-reads the directory from the first block.
 */
#include "Runtime/Misc/CompressedFileStreamMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Utilities/LogAssert.h"

CompressedFileStreamMemory::~CompressedFileStreamMemory() {
  uint8_t** blocks = m_Blocks.load(std::memory_order_relaxed);
  if (!blocks) return;
  for (size_t i = 0; i < m_BlockCount; ++i) delete[] blocks[i];
  delete[] blocks;
}

void CompressedFileStreamMemory::ProcessDecompressedData(size_t count) {
  uint8_t** blocks = m_Blocks.load(std::memory_order_relaxed);
  if (!blocks) {
    // The +1 covers a trailing partial block. A size of exactly two blocks also gets a third
    // block, which is never allocated.
    const size_t blockCount = GetUncompressedSize() / kBlockSize + 1;
    blocks = new (std::nothrow) uint8_t*[blockCount]();
    if (!blocks) {
      ConsolePrintf("Could not allocate decompress buffer blocks array (size %d)\n", int(GetUncompressedSize()));
      SetError(kWebStreamDecompressionError);
      return;
    }
    m_BlockCount = blockCount;
    m_Blocks.store(blocks, std::memory_order_release);
  }
  size_t position = GetDecompressedBytes();
  const uint8_t* source = GetOutputBuffer();
  while (count > 0) {
    const size_t index = position / kBlockSize;
    const size_t within = position % kBlockSize;
    // Bytes past the array's end are dropped without an error.
    if (index >= m_BlockCount) return;  // never past the uncompressed size
    if (!blocks[index]) {
      blocks[index] = new (std::nothrow) uint8_t[kBlockSize];
      if (!blocks[index]) {
        ConsolePrintf("Could not allocate small decompress buffer block (size %d)\n", int(kBlockSize));
        SetError(kWebStreamDecompressionError);
        return;
      }
    }
    // The copy is split at block boundaries, and each block is allocated when the output first
    // reaches it.
    const size_t take = std::min(count, kBlockSize - within);
    std::memcpy(blocks[index] + within, source, take);
    source += take;
    position += take;
    count -= take;
  }
}

void CompressedFileStreamMemory::AddFile(const std::string& name, uint32_t start, uint32_t end) {
  // For example, an entry ending at byte 5000 is ignored while only 4000 bytes have been
  // decompressed.
  if (end > GetDecompressedBytes()) return;
  WebStreamFile file;
  file.name = name;
  file.startOffset = start;
  file.endOffset = end;
  file.data = GetBlocks();
  m_Directory.push_back(file);
}

bool CompressedFileStreamMemory::ReadDirectoryFromBlocks() {
  const uint32_t decompressed = GetDecompressedBytes();
  if (decompressed == 0) return true;
  uint8_t** blocks = GetBlocks();
  // The directory is read from at most the first block's bytes, even when more have been
  // decompressed.
  return ReadDirectory(blocks[0], std::min<size_t>(decompressed, kBlockSize));
}
