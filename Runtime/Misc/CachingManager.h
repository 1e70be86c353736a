#pragma once
// The download cache: decoded web-stream downloads kept under the user's
// Documents folder in "KorvoCache/<cache name>/<40 hex digits>", each folder
// holding the container's files and an "__info" file (stored time, file
// names). One cache is current; a background thread indexes its folders
// (deleting those older than the expiration delay), and when room is needed
// the oldest folders are deleted first. Downloads are written into
// "KorvoCache/Temp/<GUID>" and moved into place when complete.
//
// Times are 64-bit seconds since the epoch, in memory and in the info files.
// Threads: the index and the byte counts are guarded by the cache's mutex;
// the decoder threads of cached streams call FreeSpace, AddCachedFolder and
// GetFolderNameForURL beside the scan thread. The index holds one entry per
// folder path: a folder indexed again (cached anew, or found by the scan
// after its download added it) replaces its entry. A decoder holds the
// current cache while it uses it, so making another cache current never
// deletes one in use.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

struct CachedFolder {
  std::string path;
  int64_t size = 0;
  int64_t time = 0;
  // Oldest first; equal times keep their insertion order (multiset).
  bool operator<(const CachedFolder& other) const { return time < other.time; }
};

class Cache {
 public:
  static constexpr int64_t kDefaultExpirationDelay = 12960000;  // 150 days

  Cache();
  // Stops the scan thread and waits for it.
  ~Cache();
  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;

  // Sets the name and reads the cache info file; with startScan the index is
  // rebuilt by the scan thread, otherwise it stays as it is.
  void Init(const std::string& name, bool startScan);
  // The cache folder followed by subfolder; with create the folders are made
  // and an empty string answers a failure.
  std::string GetFolderPath(const std::string& subfolder, bool create) const;
  // SHA-1 (hex) of the URL's last path component without its query, the
  // hosting page's URL when the flag is set, and "@<version>" unless 0.
  std::string GetFolderNameForURL(const std::string& url, int version) const;
  // Deletes the oldest folders not in use until the free room (maximum minus
  // used) reaches needed; whether it does.
  bool FreeSpace(int64_t needed);
  // Indexes a cached download (replacing the entry of the same path), or
  // deletes it when it has expired.
  void AddCachedFolder(const std::string& path, int64_t size);
  // Writes the cache info file when the cache folder exists; refresh first
  // moves the expiration time to now plus the expiration delay.
  void WriteInfo(bool refresh);
  // Blocks until the scan thread has indexed every folder.
  void WaitForScan();
  // Stops the scan thread (the index keeps what it found) and waits for it.
  void StopScan();

  const std::string& GetName() const { return m_Name; }
  int64_t GetBytesUsed();
  int64_t GetMaximumBytes() const { return m_MaximumBytes; }
  void SetMaximumBytes(int64_t maximum) { m_MaximumBytes = maximum; }
  bool GetAppendPageURL() const { return m_AppendPageURL; }
  void SetAppendPageURL(bool append) { m_AppendPageURL = append; }
  int64_t GetExpirationTime() const { return m_ExpirationTime; }
  int64_t GetExpirationDelay() const { return m_ExpirationDelay; }
  void SetExpirationDelay(int64_t seconds) { m_ExpirationDelay = seconds; }
  // A copy of the index, oldest first.
  std::vector<CachedFolder> GetIndex();

 private:
  static void* ScanThreadEntry(void* cache);
  void Scan();

  bool m_AppendPageURL = true;
  std::string m_Name;
  int64_t m_ExpirationTime = 0x7FFFFFFF;
  int64_t m_BytesUsed = 0;
  int64_t m_MaximumBytes = 0;
  int64_t m_ExpirationDelay = kDefaultExpirationDelay;
  Thread m_ScanThread;
  bool m_ScanStarted = false;
  Mutex m_Mutex;
  std::atomic<bool> m_StopOrDone{true};
  std::multiset<CachedFolder> m_Index;
  std::map<std::string, std::multiset<CachedFolder>::iterator> m_IndexByPath;
};

class CachingManager {
 public:
  // The reset: deletes the caches, makes "Shared" current (no limit, no
  // page URL) and deletes the abandoned temporary download folders.
  CachingManager();
  ~CachingManager();
  CachingManager(const CachingManager&) = delete;
  CachingManager& operator=(const CachingManager&) = delete;

  void Reset();
  // Any thread; the caller keeps the cache alive while it holds the answer.
  std::shared_ptr<Cache> GetCurrentCache();
  void SetCurrentCache(const std::string& name, int64_t maximumBytes, bool appendPageURL);

 private:
  Mutex m_CurrentMutex;
  std::shared_ptr<Cache> m_Current;  // m_CurrentMutex
};

// The one caching manager, created (and reset) on first use.
CachingManager& GetCachingManager();

// "<Documents>/KorvoCache"; empty when the platform names no Documents folder.
std::string GetCachingRootPath();
// Creates "<root>/Temp/<new GUID>" and answers its path; empty on failure.
std::string GetTempFolder();
// The SHA-1 digest of the bytes as 40 lower-case hexadecimal digits.
std::string SHA1ToHexString(const void* bytes, size_t length);
// Reads an item info file ("-1", the stored time, the file count, the
// names); false when it is missing or malformed.
bool ReadCachedItemInfo(const std::string& folder, int64_t& time, std::vector<std::string>& names);
// Writes an item info file into folder; its length, or 0 on failure.
int WriteCachedItemInfo(const std::string& folder, int64_t time, const std::vector<std::string>& names);
