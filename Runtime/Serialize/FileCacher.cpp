/*
 * Serves a file's blocks out of a map keyed by block number. LockBlock reads a missing block into
 * a fresh buffer, stamps it with a use counter and counts the lock. UnlockBlock drops unreadable
 * blocks and evicts while the map holds more than the maximum. Every disk read first goes through
 * the open-file table, which may have closed this file to open another.
 */
#include "Runtime/Serialize/FileCacher.h"

#include <algorithm>
#include <climits>

#include "Runtime/Serialize/OpenFileTable.h"
#include "Runtime/Utilities/LogAssert.h"

FileCacherRead::FileCacherRead(const std::string& path, size_t blockSize, size_t maxBlocks)
    : m_BlockSize(blockSize), m_MaxBlocks(maxBlocks), m_Path(MakeAbsolutePath(path)) {
  const int length = GetFileLength(m_Path);
  // A length of zero or below counts as an empty file, so every block then holds 0 bytes.
  m_FileSize = length > 0 ? static_cast<size_t>(length) : 0;
}

FileCacherRead::~FileCacherRead() {
  m_Blocks.clear();
  OpenFileTable::Release(m_File);
}

size_t FileCacherRead::BytesInBlock(size_t block) const {
  const size_t start = block * m_BlockSize;
  // Example with 4096-byte blocks and a 10000-byte file: block 2 holds 1808 bytes and block 3
  // none.
  return start < m_FileSize ? std::min(m_BlockSize, m_FileSize - start) : 0;
}

FileCacherRead::BlockIterator FileCacherRead::FindBlock(size_t block) {
  if (m_LastFound != m_Blocks.end() && m_LastFound->first == block) return m_LastFound;
  BlockIterator it = m_Blocks.find(block);
  if (it != m_Blocks.end()) m_LastFound = it;
  return it;
}

void FileCacherRead::EraseBlock(BlockIterator it) {
  // Resets the remembered entry so that it never refers to an erased node.
  if (it == m_LastFound) m_LastFound = m_Blocks.end();
  m_Blocks.erase(it);
}

void FileCacherRead::EvictOne() {
  BlockIterator oldest = m_Blocks.end();
  for (BlockIterator it = m_Blocks.begin(); it != m_Blocks.end(); ++it) {
    if (it->second.lockCount != 0) continue;
    // Among unlocked blocks the smallest stamp wins; when every block is locked, nothing is
    // evicted.
    if (oldest == m_Blocks.end() || it->second.stamp < oldest->second.stamp) oldest = it;
  }
  if (oldest != m_Blocks.end()) EraseBlock(oldest);
}

bool FileCacherRead::LockBlock(size_t block, uint8_t** begin, uint8_t** end) {
  BlockIterator it = FindBlock(block);
  if (it == m_Blocks.end()) {
    // Evicting before inserting keeps the count at the maximum unless every block is locked.
    if (m_Blocks.size() >= m_MaxBlocks) EvictOne();
    it = m_LastFound = m_Blocks.emplace(block, CachedBlock()).first;
    CachedBlock& entry = it->second;
    entry.data.reset(new uint8_t[m_BlockSize]);
    const size_t size = BytesInBlock(block);
    if (size >= 1) {
      OpenFileTable::Acquire(m_File, m_Path);
      const size_t position = block * m_BlockSize;
      // A short or failed read leaves bytes that must not be taken as data.
      entry.readable = position <= INT_MAX && size <= INT_MAX &&
                       m_File.Read(static_cast<int>(position), entry.data.get(), static_cast<int>(size)) ==
                           static_cast<int>(size);
    }
  }
  CachedBlock& entry = it->second;
  // Each lock refreshes the stamp that eviction compares.
  entry.stamp = ++m_UseCounter;
  ++entry.lockCount;
  *begin = entry.data.get();
  *end = entry.readable ? *begin + BytesInBlock(block) : *begin;
  return entry.readable;
}

void FileCacherRead::UnlockBlock(size_t block) {
  BlockIterator it = FindBlock(block);
  if (it == m_Blocks.end()) return;
  // Only the last unlock decides whether the block is dropped or kept.
  if (--it->second.lockCount > 0) return;
  // A block that failed to read is read again the next time it is needed.
  if (!it->second.readable) {
    EraseBlock(it);
    return;
  }
  if (m_Blocks.size() > m_MaxBlocks) EvictOne();
}

bool FileCacherRead::ReadDirect(void* destination, size_t position, size_t size) {
  if (position > m_FileSize || m_FileSize - position < size)
    ReportLogMessage("m_FileSize - position < size", 0, "Runtime/Serialize/FileCache", __LINE__,
                     kError | kFatal | kReportBug);
  // The read takes int positions and sizes, so ranges beyond INT_MAX answer false.
  if (position > INT_MAX || size > INT_MAX) return false;
  OpenFileTable::Acquire(m_File, m_Path);
  return m_File.Read(static_cast<int>(position), destination, static_cast<int>(size)) == static_cast<int>(size);
}
