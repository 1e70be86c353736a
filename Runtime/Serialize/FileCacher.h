#pragma once
// A read-only block cache over a file on disk: blocks are read on demand and
// kept up to a maximum count, the least recently used unpinned block being
// evicted first (pinned blocks are never evicted, so the cache may grow
// beyond the maximum while they are held). The file handle is shared out
// through the open-file table.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Runtime/Serialize/CacheBase.h"
#include "Runtime/Utilities/File.h"

class FileCacherRead : public CacheBase {
 public:
  // The file's length is taken when the cache is created.
  FileCacherRead(const std::string& path, size_t blockSize, size_t maxBlocks);
  // Frees every cached block and releases the file handle.
  ~FileCacherRead() override;
  FileCacherRead(const FileCacherRead&) = delete;
  FileCacherRead& operator=(const FileCacherRead&) = delete;

  // False when the block's bytes could not be read from the file; such a
  // block is dropped once it is no longer pinned.
  bool LockBlock(size_t block, uint8_t** begin, uint8_t** end) override;
  void LockBlockForWrite(size_t, uint8_t** begin, uint8_t** end) override { *begin = *end = nullptr; }
  void UnlockBlock(size_t block) override;
  bool FinishWriting(size_t) override { return false; }
  size_t GetStreamLength() const override { return m_FileSize; }
  bool ReadDirect(void* destination, size_t position, size_t size) override;
  size_t GetBlockSize() const override { return m_BlockSize; }
  std::string GetStreamName() const override { return m_Path; }

  size_t GetCachedBlockCount() const { return m_Blocks.size(); }

 private:
  struct CachedBlock {
    std::unique_ptr<uint8_t[]> data;
    int lockCount = 0;
    uint32_t stamp = 0;
    bool readable = true;
  };
  typedef std::map<size_t, CachedBlock>::iterator BlockIterator;
  // Frees the least recently used unpinned block (the first one on a tie).
  void EvictOne();
  // The entry of block, or end. Objects are read one after another out of
  // the same block, which every reader locks and unlocks again.
  BlockIterator FindBlock(size_t block);
  void EraseBlock(BlockIterator it);
  size_t BytesInBlock(size_t block) const;

  std::map<size_t, CachedBlock> m_Blocks;
  BlockIterator m_LastFound = m_Blocks.end();  // end, or the last entry found or added
  size_t m_BlockSize;
  size_t m_MaxBlocks;
  size_t m_FileSize;
  uint32_t m_UseCounter = 0;
  std::string m_Path;
  File m_File;
};
