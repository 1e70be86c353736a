/*
 * Manages named on-disk caches of downloaded content. Each cache lives under a root in the
 * documents directory and has one subfolder per item, named by hashing the item's URL. An "__info"
 * text file sits in the cache folder and in each item folder. Cache::Init reads the cache's
 * expiration time and may start a background scan. The scan measures each item folder and indexes
 * it through AddCachedFolder. FreeSpace then evicts folders in index order, and m_Mutex guards the
 * index and byte count shared with the scan thread. CachingManager holds the current Cache in a
 * shared_ptr, replaces it under its own lock, and deletes temporary folders left unused.
 */
#include "Runtime/Misc/CachingManager.h"

#include <openssl/sha.h>
#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/ApplicationFolders.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace {

const char* const kInfoFileName = "__info";

// Seconds since the epoch, as stored in the info files.
int64_t Now() { return int64_t(std::time(nullptr)); }

// Every regular file's size below path, counted recursively; links are not followed.
int64_t FolderSize(const std::string& path) {
  struct stat st;
  // lstat does not follow a link, so a link counts 0, as does a path that cannot be read.
  if (lstat(path.c_str(), &st) != 0) return 0;
  if (S_ISREG(st.st_mode)) return int64_t(st.st_size);
  if (!S_ISDIR(st.st_mode)) return 0;
  std::set<std::string> contents;
  GetFolderContents(path, contents);
  int64_t total = 0;
  // Each entry is used as a full path, both here and by the callers below.
  for (const std::string& entry : contents) total += FolderSize(entry);
  return total;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A trailing newline adds no empty last line. Example: "a\n\nb\n" gives "a", "", "b".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool ParseInt64(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  // Rejects overflow, a text with no digits, and trailing characters. Example: "12x" fails.
  if (errno != 0 || end == text.c_str() || *end != '\0') return false;
  value = parsed;
  return true;
}

}  // namespace

std::string SHA1ToHexString(const void* bytes, size_t length) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  // The 20-byte digest becomes 40 lowercase hexadecimal characters.
  SHA1(static_cast<const unsigned char*>(bytes), length, digest);
  std::string text;
  char pair[3];
  for (unsigned char byte : digest) {
    std::snprintf(pair, sizeof(pair), "%02x", byte);
    text += pair;
  }
  return text;
}

std::string GetCachingRootPath() {
  const std::string documents = GetDocumentsDirectoryPath();
  // An empty result tells callers that no cache location exists.
  if (documents.empty()) return std::string();
  return AppendPathName(documents, "KorvoCache");
}

std::string GetTempFolder() {
  const std::string root = GetCachingRootPath();
  if (root.empty()) return std::string();
  GUID guid;
  GenerateGUID(guid);
  // A fresh GUID per call gives each caller its own folder under Temp.
  const std::string folder = AppendPathName(AppendPathName(root, "Temp"), GUIDToString(guid));
  if (!CreateDirectoryRecursive(folder)) return std::string();
  return folder;
}

bool ReadCachedItemInfo(const std::string& folder, int64_t& time, std::vector<std::string>& names) {
  std::string text;
  if (!ReadStringFromFile(&text, AppendPathName(folder, kInfoFileName))) return false;
  const std::vector<std::string> lines = SplitLines(text);
  int64_t marker = 0, count = 0;
  // The expected layout is a negative marker line, the time, the name count, then at least that
  // many names; extra lines are ignored. Example: "-1\n100\n2\na\nb\n" gives time 100 and names a
  // and b.
  if (lines.size() < 3 || !ParseInt64(lines[0], marker) || marker >= 0 || !ParseInt64(lines[1], time) ||
      !ParseInt64(lines[2], count) || count < 0 || uint64_t(count) > lines.size() - 3)
    return false;
  names.assign(lines.begin() + 3, lines.begin() + 3 + count);
  return true;
}

int WriteCachedItemInfo(const std::string& folder, int64_t time, const std::vector<std::string>& names) {
  // The "-1" is the negative marker that ReadCachedItemInfo requires.
  std::string text = "-1\n";
  char number[32];
  std::snprintf(number, sizeof(number), "%" PRId64 "\n", time);
  text += number;
  std::snprintf(number, sizeof(number), "%d\n", int(names.size()));
  text += number;
  for (const std::string& name : names) text += name + "\n";
  // Returns the number of bytes written, or 0 when writing fails.
  if (!WriteBytesToFile(text.data(), int(text.size()), AppendPathName(folder, kInfoFileName))) return 0;
  return int(text.size());
}

Cache::Cache() = default;

Cache::~Cache() { StopScan(); }

void Cache::StopScan() {
  // The flag is set before waiting so the scan loop leaves at its next entry.
  m_StopOrDone.store(true, std::memory_order_release);
  if (m_ScanStarted) {
    m_ScanThread.WaitForExit();
    m_ScanStarted = false;
  }
}

void Cache::Init(const std::string& name, bool startScan) {
  StopScan();
  m_Name = name;
  // Used when the cache has no info file yet or its first line does not parse.
  m_ExpirationTime = Now() + m_ExpirationDelay;
  std::string text;
  if (ReadStringFromFile(&text, AppendPathName(GetFolderPath("", false), kInfoFileName))) {
    const std::vector<std::string> lines = SplitLines(text);
    int64_t value = 0;
    if (!lines.empty() && ParseInt64(lines[0], value)) m_ExpirationTime = value;
    // The second line (a format number) must be positive for the rest to count;
    // the third (the oldest folder's time) is informational.
  }
  if (startScan) {
    {
      // The index is emptied under the lock before the new scan thread can add to it.
      Mutex::AutoLock lock(m_Mutex);
      m_Index.clear();
      m_IndexByPath.clear();
      m_BytesUsed = 0;
    }
    m_StopOrDone.store(false, std::memory_order_release);
    m_ScanThread.Run(&Cache::ScanThreadEntry, this);
    m_ScanStarted = true;
  } else {
    // Without a scan the flag still reads as done.
    m_StopOrDone.store(true, std::memory_order_release);
  }
}

std::string Cache::GetFolderPath(const std::string& subfolder, bool create) const {
  // The layout is root/name/subfolder; an empty subfolder gives the cache's own folder.
  const std::string path = AppendPathName(AppendPathName(GetCachingRootPath(), m_Name), subfolder);
  if (create && !CreateDirectoryRecursive(path)) return std::string();
  return path;
}

std::string Cache::GetFolderNameForURL(const std::string& url, int version) const {
  std::string name = GetLastPathNameComponent(url);
  const size_t query = name.find('?');
  // The query is dropped, so query variants share one folder. Example: "files/pack.bin?v=2"
  // becomes "pack.bin", and version 3 makes it "pack.bin@3" before hashing.
  if (query != std::string::npos) name.erase(query);
  if (m_AppendPageURL) {
    if (const PlayerSettings* settings = GetPlayerSettings()) name += settings->GetAbsoluteURL();
  }
  if (version != 0) {
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), "@%d", version);
    name += suffix;
  }
  return SHA1ToHexString(name.data(), name.size());
}

bool Cache::FreeSpace(int64_t needed) {
  Mutex::AutoLock lock(m_Mutex);
  // Eviction stops as soon as enough is free. Example: maximum 100, used 90 and needed 30 evict
  // until at most 70 is used.
  for (auto it = m_Index.begin(); it != m_Index.end() && m_MaximumBytes - m_BytesUsed < needed;) {
    const bool gone = !IsDirectoryCreated(it->path);
    // Folders already deleted are only dropped from the index; folders in use, or that fail to
    // delete, stay.
    if (gone || (!IsFileOrDirectoryInUse(it->path) && DeleteFileOrDirectory(it->path))) {
      m_BytesUsed -= it->size;
      m_IndexByPath.erase(it->path);
      it = m_Index.erase(it);
    } else {
      ++it;
    }
  }
  return m_MaximumBytes - m_BytesUsed >= needed;
}

void Cache::AddCachedFolder(const std::string& path, int64_t size) {
  int64_t time = 0;
  std::vector<std::string> names;
  if (!ReadCachedItemInfo(path, time, names)) time = 0;
  // A time of 0, meaning no readable info, never expires here. An expired folder is deleted and
  // not indexed.
  if (time > 0 && time < Now() - m_ExpirationDelay) {
    DeleteFileOrDirectory(path);
    return;
  }
  Mutex::AutoLock lock(m_Mutex);
  const std::map<std::string, std::multiset<CachedFolder>::iterator>::iterator known = m_IndexByPath.find(path);
  // Indexing the same path again replaces the old entry, so its bytes are not counted twice.
  if (known != m_IndexByPath.end()) {
    m_BytesUsed -= known->second->size;
    m_Index.erase(known->second);
    m_IndexByPath.erase(known);
  }
  m_BytesUsed += size;
  CachedFolder folder;
  folder.path = path;
  folder.size = size;
  folder.time = time;
  // The by-path map stores multiset iterators, which stay valid while other entries are inserted
  // or erased.
  m_IndexByPath[path] = m_Index.insert(folder);
}

void Cache::WriteInfo(bool refresh) {
  const std::string folder = GetFolderPath("", false);
  // Nothing is written for a cache whose folder does not exist yet.
  if (!IsDirectoryCreated(folder)) return;
  if (refresh) m_ExpirationTime = Now() + m_ExpirationDelay;
  int64_t oldest = 0;
  {
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Index.empty()) oldest = m_Index.begin()->time;
  }
  char text[96];
  // The lines are the expiration time, format 1, and the time of the first index entry. Init reads
  // back only the first line.
  const int length = std::snprintf(text, sizeof(text), "%" PRId64 "\n%d\n%" PRId64 "\n", m_ExpirationTime, 1, oldest);
  File file;
  if (file.Open(AppendPathName(folder, kInfoFileName), File::kWritePermission, File::kSilentReturnOnOpenFail))
    file.Write(text, length);
}

void Cache::WaitForScan() {
  if (m_ScanStarted) {
    // Unlike StopScan, this leaves the flag alone, so the scan covers every entry.
    m_ScanThread.WaitForExit(false);
    m_ScanStarted = false;
  }
}

int64_t Cache::GetBytesUsed() {
  Mutex::AutoLock lock(m_Mutex);
  return m_BytesUsed;
}

std::vector<CachedFolder> Cache::GetIndex() {
  Mutex::AutoLock lock(m_Mutex);
  return std::vector<CachedFolder>(m_Index.begin(), m_Index.end());
}

void* Cache::ScanThreadEntry(void* cache) {
  static_cast<Cache*>(cache)->Scan();
  return nullptr;
}

void Cache::Scan() {
  std::set<std::string> contents;
  GetFolderContents(GetFolderPath("", false), contents);
  for (const std::string& entry : contents) {
    // Checked once per entry, so a stop waits for at most one folder's measurement.
    if (m_StopOrDone.load(std::memory_order_acquire)) break;
    if (IsDirectoryCreated(entry)) AddCachedFolder(entry, FolderSize(entry));
  }
  Mutex::AutoLock lock(m_Mutex);
  WriteInfo(false);
  // The same flag marks completion once the scan has finished.
  m_StopOrDone.store(true, std::memory_order_release);
}

CachingManager::CachingManager() { Reset(); }

CachingManager::~CachingManager() = default;

void CachingManager::Reset() {
  // The default cache is shared and has no practical size limit.
  SetCurrentCache("Shared", INT64_MAX, false);
  const std::string temp = AppendPathName(GetCachingRootPath(), "Temp");
  if (GetCachingRootPath().empty()) return;
  std::set<std::string> contents;
  GetFolderContents(temp, contents);
  for (const std::string& entry : contents) {
    // Leftover temp folders are removed unless they hold an "__lock" file and are in use.
    const bool held = IsFileCreated(AppendPathName(entry, "__lock")) && IsFileOrDirectoryInUse(entry);
    if (!held) DeleteFileOrDirectory(entry);
  }
}

std::shared_ptr<Cache> CachingManager::GetCurrentCache() {
  Mutex::AutoLock lock(m_CurrentMutex);
  return m_Current;
}

void CachingManager::SetCurrentCache(const std::string& name, int64_t maximumBytes, bool appendPageURL) {
  // The old cache stops scanning first (its info is written by then), so the
  // two never scan one folder at once.
  std::shared_ptr<Cache> previous;
  {
    Mutex::AutoLock lock(m_CurrentMutex);
    previous = m_Current;
  }
  if (previous) previous->StopScan();
  std::shared_ptr<Cache> cache(new Cache());
  // The first Init only reads the stored expiration time, so WriteInfo(true) can refresh it before
  // the scanning Init reads it again.
  cache->Init(name, false);
  if (IsDirectoryCreated(cache->GetFolderPath("", false))) cache->WriteInfo(true);
  cache->SetMaximumBytes(maximumBytes);
  cache->SetAppendPageURL(appendPageURL);
  cache->Init(name, true);
  Mutex::AutoLock lock(m_CurrentMutex);
  // Holders of the previous shared_ptr keep that cache alive until they drop it.
  m_Current = std::move(cache);
}

CachingManager& GetCachingManager() {
  // A function-local static is constructed once, on first use, and C++11 makes that initialisation
  // thread-safe.
  static CachingManager manager;
  return manager;
}
