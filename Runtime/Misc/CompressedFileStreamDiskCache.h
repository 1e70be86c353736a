#pragma once
// The web-stream decoder of a cached download: the decoded files go into a
// private temporary folder ("KorvoCache/Temp/<GUID>", holding a locked
// "__lock" file while the download runs), which Finish moves into the
// current cache under Cache::GetFolderNameForURL. File names come from the
// downloaded directory, which ReadDirectory has checked: a name that is
// absolute or climbs out of the folder fails the download, and so does one
// that names the cache's own "__info" or "__lock". Files whose ranges overlap
// (one nested in another) are each written whole, several open at once.
// Decoder thread only (construction and destruction on the owner's).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Misc/CompressedFileStream.h"
#include "Runtime/Utilities/File.h"

class CompressedFileStreamDiskCache : public CompressedFileStream {
 public:
  CompressedFileStreamDiskCache(const std::string& url, int version);
  // Deletes the temporary folder of a download that did not finish.
  ~CompressedFileStreamDiskCache() override;

  void ProcessDecompressedData(size_t count) override;
  void AddFile(const std::string& name, uint32_t start, uint32_t end) override;
  // Writes the item info and moves the folder into the cache.
  void Finish() override;
  StorageKind GetStorageKind() const override { return kDiskCacheStorage; }

  const std::string& GetTemporaryFolder() const { return m_TemporaryFolder; }
  // The folder the download was moved to (empty until Finish succeeds).
  const std::string& GetDestination() const { return m_Destination; }

 private:
  void WriteOutput(uint32_t position, size_t count);

  // The directory entries being written (begun, not yet complete).
  std::map<size_t, std::unique_ptr<File>> m_Writing;
  File m_LockFile;
  std::vector<bool> m_Completed;
  std::string m_TemporaryFolder;
  std::string m_Destination;
  std::string m_URL;
  int m_Version;
  int64_t m_BytesWritten = 0;
  bool m_DirectoryRead = false;
};

extern const char* const kCacheNoSpaceError;        // "Not enough space in cache to write file."
extern const char* const kCacheWriteFileError;      // "Couldn't write to cache file!"
extern const char* const kCacheWriteHeaderError;    // "Couldn't write cache header file."
extern const char* const kCacheRemoveExistingError; // "Couldn't remove existing cached file."
extern const char* const kCacheMoveError;           // "Couldn't move cache data into place."
// A directory entry named like the cache's own files.
extern const char* const kCacheReservedNameError;
