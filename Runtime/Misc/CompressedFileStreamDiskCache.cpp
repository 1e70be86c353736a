/*
 * Decodes a downloaded web stream straight to disk and then moves the result into the current
 * cache. The constructor makes a temporary folder and holds an exclusive lock file inside it.
 * AddFile collects the directory entries. On the first output, ProcessDecompressedData checks
 * cache space and validates the directory. WriteOutput then slices each decompressed chunk across
 * every entry it overlaps, keeping one open File per unfinished entry in m_Writing and a per-entry
 * flag in m_Completed, both indexed by directory position. Finish checks that every file is
 * complete, writes the item info, replaces any older copy and renames the folder into the cache.
 */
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
const char* const kCacheReservedNameError =
    "The download names a file that the cache keeps for itself (\"__info\" or \"__lock\").";

namespace {

// Overlapping files are written side by side; a directory that keeps more
// than this many open at once fails instead of using up descriptors.
constexpr size_t kMostFilesWrittenAtOnce = 64;

// Whether the name's first component (past "." and empty ones) is one of the
// cache's own files or would make one of them a folder.
bool IsReservedName(const std::string& name) {
  // Only the first component that is neither empty nor "." is judged: "//__lock" and "__info/x"
  // are reserved, but "a/__info" is not.
  size_t start = 0;
  while (start < name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string component = name.substr(start, end - start);
    if (!component.empty() && component != ".") return component == "__info" || component == "__lock";
    start = end + 1;
  }
  return false;
}

}  // namespace

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& url, int version)
    : m_URL(url), m_Version(version) {
  GetCachingManager();
  m_TemporaryFolder = GetTempFolder();
  // An empty folder, a lock file that can't be opened or a lock that can't be taken all set the
  // write error; Finish then refuses to move anything.
  if (m_TemporaryFolder.empty() ||
      !m_LockFile.Open(AppendPathName(m_TemporaryFolder, "__lock"), File::kWritePermission) ||
      !m_LockFile.Lock(File::kExclusiveLock, false))
    SetError(kCacheWriteFileError);
}

CompressedFileStreamDiskCache::~CompressedFileStreamDiskCache() {
  // After a successful Finish the folder has been renamed away, so this test fails and the cached
  // copy is left alone. Open files and the lock are released first so the folder can be deleted.
  if (!m_TemporaryFolder.empty() && IsDirectoryCreated(m_TemporaryFolder)) {
    m_Writing.clear();
    m_LockFile.Close();
    DeleteFileOrDirectory(m_TemporaryFolder);
  }
}

// Entries keep their order of arrival, and their index is the key used by m_Writing and
// m_Completed.
void CompressedFileStreamDiskCache::AddFile(const std::string& name, uint32_t start, uint32_t end) {
  WebStreamFile file;
  file.name = name;
  file.startOffset = start;
  file.endOffset = end;
  m_Directory.push_back(file);
}

void CompressedFileStreamDiskCache::ProcessDecompressedData(size_t count) {
  // The offset of this chunk within the uncompressed stream; the chunk occupies [position,
  // position + count).
  const uint32_t position = GetDecompressedBytes();
  if (!m_DirectoryRead) {
    const std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
    const int64_t needed = GetUncompressedSize();
    // The cache is asked to free space only when its free room is short. For example, a maximum of
    // 100, 90 used and 20 needed leaves 10 free, so FreeSpace(20) is called.
    if (cache->GetMaximumBytes() - cache->GetBytesUsed() < needed && !cache->FreeSpace(needed)) {
      SetError(kCacheNoSpaceError);
      return;
    }
    // On failure m_DirectoryRead stays false, so the next chunk repeats the space check and the
    // directory read.
    if (!ReadDirectory(GetOutputBuffer(), count)) return;
    for (const WebStreamFile& file : m_Directory) {
      if (IsReservedName(file.name)) {
        SetError(kCacheReservedNameError);
        return;
      }
    }
    m_DirectoryRead = true;
  }
  // The output is clamped to the uncompressed size: position 990, count 20 and size 1000 give
  // count 10.
  if (uint64_t(position) + count > GetUncompressedSize()) count = GetUncompressedSize() - position;
  WriteOutput(position, count);
}

void CompressedFileStreamDiskCache::WriteOutput(uint32_t position, size_t count) {
  const uint64_t outputEnd = uint64_t(position) + count;
  const uint8_t* output = GetOutputBuffer();
  // The completion flags are sized lazily to match the directory, and they are reset if the
  // directory has changed size.
  if (m_Completed.size() != m_Directory.size()) m_Completed.assign(m_Directory.size(), false);
  for (size_t i = 0; i < m_Directory.size(); ++i) {
    const WebStreamFile& file = m_Directory[i];
    // Ranges are half-open, so an entry is skipped when it is finished or lies wholly before or
    // after this chunk.
    if (m_Completed[i] || file.endOffset <= position || file.startOffset >= outputEnd) continue;
    std::unique_ptr<File>& data = m_Writing[i];
    if (!data) {
      const std::string path = AppendPathName(m_TemporaryFolder, file.name);
      CreateDirectoryRecursive(DeleteLastPathNameComponent(path));
      data.reset(new File());
      // The new File is already in the map, so the limit trips when the 65th file would be open at
      // once. A failed entry is marked complete so it isn't retried on every chunk.
      if (m_Writing.size() > kMostFilesWrittenAtOnce ||
          !data->Open(path, File::kWritePermission, File::kSilentReturnOnOpenFail)) {
        SetError(kCacheWriteFileError);
        m_Writing.erase(i);
        m_Completed[i] = true;
        continue;
      }
    }
    // For example, entry [100,300) and a chunk at 250 with count 100 (outputEnd 350) give from 250
    // and to 300: 50 bytes from output+0 are written at file offset 150.
    const uint64_t from = std::max<uint64_t>(file.startOffset, position);
    const uint64_t to = std::min<uint64_t>(file.endOffset, outputEnd);
    if (!data->Write(int(from - file.startOffset), output + (from - position), int(to - from)))
      SetError(kCacheWriteFileError);
    m_BytesWritten += int64_t(to - from);
    // A file is closed only once the chunk reaches its end, so an entry nested in another keeps
    // its own File open until then.
    if (to == file.endOffset) {
      m_Writing.erase(i);
      m_Completed[i] = true;
    }
  }
}

void CompressedFileStreamDiskCache::Finish() {
  // On error the base class's Finish is never reached.
  if (GetError() || m_TemporaryFolder.empty()) return;
  // Every file with bytes must have been written whole.
  for (size_t i = 0; i < m_Directory.size(); ++i) {
    // The size check covers a stream that produced no output at all, in which case m_Completed was
    // never sized.
    if (m_Directory[i].startOffset != m_Directory[i].endOffset && (i >= m_Completed.size() || !m_Completed[i])) {
      SetError(kCacheWriteFileError);
      return;
    }
  }
  const std::shared_ptr<Cache> held = GetCachingManager().GetCurrentCache();
  Cache& cache = *held;
  // An empty root path means the cache has no usable folder.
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
  // The info lists every entry name with the current time, and a returned length of 0 means it
  // failed. Its length is added to the bytes charged to the cache.
  const int infoLength = WriteCachedItemInfo(m_TemporaryFolder, int64_t(std::time(nullptr)), names);
  if (infoLength == 0) {
    SetError(kCacheWriteHeaderError);
    return;
  }
  m_BytesWritten += infoLength;
  const std::string destination = cache.GetFolderPath(cache.GetFolderNameForURL(m_URL, m_Version), false);
  // An older copy for the same URL and version is removed first so the rename has a free target.
  if (IsDirectoryCreated(destination) && !DeleteFileOrDirectory(destination)) {
    SetError(kCacheRemoveExistingError);
    return;
  }
  // The lock is closed and deleted so it doesn't travel into the cache folder.
  m_LockFile.Close();
  DeleteFileOrDirectory(AppendPathName(m_TemporaryFolder, "__lock"));
  // If the rename fails, the temporary folder stays where it is and the destructor deletes it.
  if (std::rename(m_TemporaryFolder.c_str(), destination.c_str()) != 0) {
    SetError(kCacheMoveError);
    return;
  }
  m_Destination = destination;
  // User info is stripped from the URL before it is logged.
  ConsolePrintf("%s cached to %s\n", URLWithoutUserInfo(m_URL).c_str(), destination.c_str());
  cache.AddCachedFolder(destination, m_BytesWritten);
  CompressedFileStream::Finish();
}
