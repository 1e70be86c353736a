#include "Runtime/Misc/CompressedFileStreamDiskCache.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/URLUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

const char* const kCacheNoSpaceError = "Not enough space in cache to write file.";
const char* const kCacheWriteFileError = "Couldn't write to cache file!";
const char* const kCacheWriteHeaderError = "Couldn't write cache header file.";
const char* const kCacheRemoveExistingError = "Couldn't remove existing cached file.";
const char* const kCacheMoveError = "Couldn't move cache data into place.";

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& url, int version)
    : m_URL(url), m_Version(version) {
  GetCachingManager();
  m_TemporaryFolder = GetTempFolder();
  if (m_TemporaryFolder.empty() ||
      !m_LockFile.Open(AppendPathName(m_TemporaryFolder, "__lock"), File::kWritePermission) ||
      !m_LockFile.Lock(File::kExclusiveLock, false))
    SetError(kCacheWriteFileError);
}

CompressedFileStreamDiskCache::~CompressedFileStreamDiskCache() {
  if (!m_TemporaryFolder.empty() && IsDirectoryCreated(m_TemporaryFolder)) {
    m_DataFile.Close();
    m_LockFile.Close();
    DeleteFileOrDirectory(m_TemporaryFolder);
  }
}

void CompressedFileStreamDiskCache::AddFile(const std::string& name, uint32_t start, uint32_t end) {
  WebStreamFile file;
  file.name = name;
  file.startOffset = start;
  file.endOffset = end;
  m_Directory.push_back(file);
}

void CompressedFileStreamDiskCache::ProcessDecompressedData(size_t count) {
  const uint32_t position = GetDecompressedBytes();
  if (!m_DirectoryRead) {
    Cache& cache = GetCachingManager().GetCurrentCache();
    const int64_t needed = GetUncompressedSize();
    if (cache.GetMaximumBytes() - cache.GetBytesUsed() < needed && !cache.FreeSpace(needed)) {
      SetError(kCacheNoSpaceError);
      return;
    }
    if (!ReadDirectory(GetOutputBuffer(), count)) return;
    m_DirectoryRead = true;
  }
  if (uint64_t(position) + count > GetUncompressedSize()) count = GetUncompressedSize() - position;
  WriteOutput(position, count);
}

void CompressedFileStreamDiskCache::WriteOutput(uint32_t position, size_t count) {
  const uint64_t outputEnd = uint64_t(position) + count;
  const uint8_t* output = GetOutputBuffer();
  if (m_Completed.size() != m_Directory.size()) m_Completed.assign(m_Directory.size(), false);
  bool waited = true;
  while (waited) {
    waited = false;
    for (size_t i = 0; i < m_Directory.size(); ++i) {
      const WebStreamFile& file = m_Directory[i];
      if (m_Completed[i] || file.endOffset <= position || file.startOffset >= outputEnd) continue;
      if (m_WritingIndex >= 0 && size_t(m_WritingIndex) != i) {
        waited = true;
        continue;
      }
      if (m_WritingIndex < 0) {
        const std::string path = AppendPathName(m_TemporaryFolder, file.name);
        CreateDirectoryRecursive(DeleteLastPathNameComponent(path));
        if (!m_DataFile.Open(path, File::kWritePermission, File::kSilentReturnOnOpenFail)) {
          SetError(kCacheWriteFileError);
          m_Completed[i] = true;
          continue;
        }
        m_WritingIndex = int(i);
      }
      const uint64_t from = std::max<uint64_t>(file.startOffset, position);
      const uint64_t to = std::min<uint64_t>(file.endOffset, outputEnd);
      if (!m_DataFile.Write(int(from - file.startOffset), output + (from - position), int(to - from)))
        SetError(kCacheWriteFileError);
      m_BytesWritten += int64_t(to - from);
      if (to == file.endOffset) {
        m_DataFile.Close();
        m_WritingIndex = -1;
        m_Completed[i] = true;
      }
    }
    // A file that waited may start once the open one is finished; while one
    // is still open (the output ended inside it) the rest waits for later.
    if (m_WritingIndex >= 0) break;
  }
}

void CompressedFileStreamDiskCache::Finish() {
  if (GetError() || m_TemporaryFolder.empty()) return;
  Cache& cache = GetCachingManager().GetCurrentCache();
  if (cache.GetFolderPath("", true).empty()) {
    SetError(kCacheMoveError);
    return;
  }
  std::vector<std::string> names;
  for (const WebStreamFile& file : m_Directory) {
    names.push_back(file.name);
    // Empty files never see an output that overlaps them.
    const std::string path = AppendPathName(m_TemporaryFolder, file.name);
    if (file.startOffset == file.endOffset && !IsFileCreated(path)) {
      File empty;
      if (!empty.Open(path, File::kWritePermission)) SetError(kCacheWriteFileError);
    }
  }
  if (GetError()) return;
  const int infoLength = WriteCachedItemInfo(m_TemporaryFolder, int64_t(std::time(nullptr)), names);
  if (infoLength == 0) {
    SetError(kCacheWriteHeaderError);
    return;
  }
  m_BytesWritten += infoLength;
  const std::string destination = cache.GetFolderPath(cache.GetFolderNameForURL(m_URL, m_Version), false);
  if (IsDirectoryCreated(destination) && !DeleteFileOrDirectory(destination)) {
    SetError(kCacheRemoveExistingError);
    return;
  }
  m_LockFile.Close();
  DeleteFileOrDirectory(AppendPathName(m_TemporaryFolder, "__lock"));
  if (std::rename(m_TemporaryFolder.c_str(), destination.c_str()) != 0) {
    SetError(kCacheMoveError);
    return;
  }
  m_Destination = destination;
  ConsolePrintf("%s cached to %s\n", URLWithoutUserInfo(m_URL).c_str(), destination.c_str());
  cache.AddCachedFolder(destination, m_BytesWritten);
  CompressedFileStream::Finish();
}
