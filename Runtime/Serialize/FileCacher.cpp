#include "Runtime/Serialize/FileCacher.h"

#include <algorithm>
#include <climits>

#include "Runtime/Serialize/OpenFileTable.h"
#include "Runtime/Utilities/LogAssert.h"

FileCacherRead::FileCacherRead(const std::string& path, size_t blockSize, size_t maxBlocks)
    : m_BlockSize(blockSize), m_MaxBlocks(maxBlocks), m_Path(MakeAbsolutePath(path)) {
  const int length = GetFileLength(m_Path);
  m_FileSize = length > 0 ? static_cast<size_t>(length) : 0;
}

FileCacherRead::~FileCacherRead() {
  m_Blocks.clear();
  OpenFileTable::Release(m_File);
}

size_t FileCacherRead::BytesInBlock(size_t block) const {
  const size_t start = block * m_BlockSize;
  return start < m_FileSize ? std::min(m_BlockSize, m_FileSize - start) : 0;
}

void FileCacherRead::EvictOne() {
  std::map<size_t, CachedBlock>::iterator oldest = m_Blocks.end();
  for (std::map<size_t, CachedBlock>::iterator it = m_Blocks.begin(); it != m_Blocks.end(); ++it) {
    if (it->second.lockCount != 0) continue;
    if (oldest == m_Blocks.end() || it->second.stamp < oldest->second.stamp) oldest = it;
  }
  if (oldest != m_Blocks.end()) m_Blocks.erase(oldest);
}

bool FileCacherRead::LockBlock(size_t block, uint8_t** begin, uint8_t** end) {
  std::map<size_t, CachedBlock>::iterator it = m_Blocks.find(block);
  if (it == m_Blocks.end()) {
    if (m_Blocks.size() >= m_MaxBlocks) EvictOne();
    it = m_Blocks.emplace(block, CachedBlock()).first;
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
  entry.stamp = ++m_UseCounter;
  ++entry.lockCount;
  *begin = entry.data.get();
  *end = entry.readable ? *begin + BytesInBlock(block) : *begin;
  return entry.readable;
}

void FileCacherRead::UnlockBlock(size_t block) {
  std::map<size_t, CachedBlock>::iterator it = m_Blocks.find(block);
  if (it == m_Blocks.end()) return;
  if (--it->second.lockCount > 0) return;
  // A block that failed to read is read again the next time it is needed.
  if (!it->second.readable) {
    m_Blocks.erase(it);
    return;
  }
  if (m_Blocks.size() > m_MaxBlocks) EvictOne();
}

bool FileCacherRead::ReadDirect(void* destination, size_t position, size_t size) {
  if (position > m_FileSize || m_FileSize - position < size)
    ReportLogMessage("m_FileSize - position < size", 0, "Runtime/Serialize/FileCache", __LINE__,
                     kError | kFatal | kReportBug);
  if (position > INT_MAX || size > INT_MAX) return false;
  OpenFileTable::Acquire(m_File, m_Path);
  return m_File.Read(static_cast<int>(position), destination, static_cast<int>(size)) == static_cast<int>(size);
}
