// The download cache: folder names, expiry, freeing space oldest first,
// abandoned temporary folders, and a cached download end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/CompressedFileStreamDiskCache.h"
#include "Runtime/Misc/WebStream.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/ApplicationFolders.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/WebStream/WebStreamWriter.h"

namespace {

class DocumentsProvider : public ApplicationFolderProvider {
 public:
  std::string DocumentsDirectoryPath() override { return documents; }
  std::string documents;
};

class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    m_Folders.documents = TestTemporaryPath("Documents" + std::to_string(++counter));
    CreateDirectoryRecursive(m_Folders.documents);
    SetApplicationFolderProvider(&m_Folders);
  }
  void TearDown() override { SetApplicationFolderProvider(nullptr); }

  std::string Root() const { return AppendPathName(m_Folders.documents, "KorvoCache"); }

  // A cached download folder of size bytes stored at time.
  std::string MakeFolder(Cache& cache, const std::string& name, size_t size, int64_t time) {
    const std::string folder = cache.GetFolderPath(name, true);
    const std::string data(size, 'd');
    WriteBytesToFile(data.data(), int(data.size()), AppendPathName(folder, "data"));
    WriteCachedItemInfo(folder, time, {"data"});
    return folder;
  }

  // Downloads container through a cached web stream of url; the stream's
  // error (null on success) and, on success, the folder it was cached to.
  static const char* DownloadCached(const std::string& url, const std::string& container, std::string* destination) {
    WebStream* stream = new WebStream(url.c_str(), 1);
    stream->AddRef();
    auto& decoder = static_cast<CompressedFileStreamDiskCache&>(stream->GetDecoder());
    // Fed in pieces, so that the decoder's output comes in several chunks.
    const size_t piece = 4096;
    for (size_t at = 0; at < container.size(); at += piece) {
      const size_t n = std::min(piece, container.size() - at);
      stream->FeedDownloadData(reinterpret_cast<const uint8_t*>(container.data()) + at, n, at + n == container.size());
    }
    while (!stream->IsDecodingFinished() && !stream->GetError()) Thread::Sleep(0.001);
    const char* error = stream->GetError();
    if (destination) *destination = decoder.GetDestination();
    stream->Release();
    return error;
  }

  DocumentsProvider m_Folders;
};

// A payload of files at the given ranges (offsets relative to the data after
// the directory) over data bytes.
std::string PayloadWithRanges(const std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>>& files,
                              const std::string& data) {
  auto big = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char(v >> shift);
  };
  size_t directorySize = 4;
  for (const auto& file : files) directorySize += file.first.size() + 9;
  std::string payload;
  big(payload, uint32_t(files.size()));
  for (const auto& file : files) {
    payload += file.first + '\0';
    big(payload, uint32_t(directorySize + file.second.first));
    big(payload, file.second.second);
  }
  return payload + data;
}

}  // namespace

TEST(CacheNames, FolderNamesIgnoreTheQueryAndAppendTheVersion) {
  EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", SHA1ToHexString("abc", 3));
  Cache cache;
  cache.SetAppendPageURL(false);
  const std::string plain = cache.GetFolderNameForURL("http://example.com/levels/world.kweb?session=1", 0);
  EXPECT_EQ(plain, cache.GetFolderNameForURL("http://example.com/other/world.kweb?session=2", 0));
  EXPECT_EQ(SHA1ToHexString("world.kweb", 10), plain);
  EXPECT_EQ(SHA1ToHexString("world.kweb@3", 12), cache.GetFolderNameForURL("http://example.com/world.kweb", 3));
}

TEST_F(CacheTest, InfoTimesKeepTheirValuePast2038) {
  const std::string folder = AppendPathName(m_Folders.documents, "item");
  CreateDirectoryRecursive(folder);
  const int64_t in2100 = 4102444800LL;
  ASSERT_GT(WriteCachedItemInfo(folder, in2100, {"a", "b/c"}), 0);
  std::string text;
  ReadStringFromFile(&text, AppendPathName(folder, "__info"));
  EXPECT_EQ("-1\n4102444800\n2\na\nb/c\n", text);
  int64_t time = 0;
  std::vector<std::string> names;
  ASSERT_TRUE(ReadCachedItemInfo(folder, time, names));
  EXPECT_EQ(in2100, time);
  EXPECT_EQ((std::vector<std::string>{"a", "b/c"}), names);
}

TEST_F(CacheTest, ScanDeletesExpiredFoldersAndIndexesTheRestOldestFirst) {
  const int64_t now = int64_t(std::time(nullptr));
  const int64_t day = 86400;
  Cache setup;
  setup.Init("Shared", false);
  const std::string expired = MakeFolder(setup, "expired", 10, now - 151 * day);
  const std::string kept = MakeFolder(setup, "kept", 20, now - 149 * day);
  const std::string unknown = AppendPathName(setup.GetFolderPath("", false), "noinfo");
  CreateDirectoryRecursive(unknown);

  Cache cache;
  cache.Init("Shared", true);
  cache.WaitForScan();
  EXPECT_FALSE(IsDirectoryCreated(expired));
  EXPECT_TRUE(IsDirectoryCreated(kept));
  const std::vector<CachedFolder> index = cache.GetIndex();
  ASSERT_EQ(2u, index.size());
  EXPECT_EQ(unknown, index[0].path);  // no info: time 0, never expires
  EXPECT_EQ(kept, index[1].path);
  EXPECT_GE(cache.GetBytesUsed(), 20);
  EXPECT_TRUE(IsFileCreated(AppendPathName(cache.GetFolderPath("", false), "__info")));
}

TEST_F(CacheTest, FreeSpaceDeletesTheOldestFoldersNotInUse) {
  Cache cache;
  cache.Init("Shared", false);
  cache.SetMaximumBytes(200);
  const std::string a = cache.GetFolderPath("a", true), b = cache.GetFolderPath("b", true),
                    c = cache.GetFolderPath("c", true);
  cache.AddCachedFolder(a, 60);
  cache.AddCachedFolder(b, 30);
  cache.AddCachedFolder(c, 50);
  EXPECT_TRUE(cache.FreeSpace(70));
  EXPECT_FALSE(IsDirectoryCreated(a));
  EXPECT_TRUE(IsDirectoryCreated(b));
  EXPECT_EQ(120, cache.GetMaximumBytes() - cache.GetBytesUsed());

  // A folder in use (a file in it locked elsewhere) is skipped and stays indexed.
  File held;
  ASSERT_TRUE(held.Open(AppendPathName(b, "open"), File::kWritePermission));
  ASSERT_TRUE(held.Lock(File::kExclusiveLock, false));
  EXPECT_FALSE(cache.FreeSpace(250));
  EXPECT_TRUE(IsDirectoryCreated(b));
  EXPECT_FALSE(IsDirectoryCreated(c));
  ASSERT_EQ(1u, cache.GetIndex().size());
  held.Close();
  EXPECT_FALSE(cache.FreeSpace(250));
  EXPECT_TRUE(cache.GetIndex().empty());
  EXPECT_EQ(0, cache.GetBytesUsed());
}

TEST_F(CacheTest, ResetDeletesAbandonedTemporaryFolders) {
  const std::string temp = AppendPathName(Root(), "Temp");
  const std::string abandoned = AppendPathName(temp, "abandoned");
  const std::string unlocked = AppendPathName(temp, "unlocked");
  const std::string running = AppendPathName(temp, "running");
  for (const std::string& folder : {abandoned, unlocked, running}) CreateDirectoryRecursive(folder);
  WriteBytesToFile("x", 1, AppendPathName(unlocked, "__lock"));
  File lock;
  ASSERT_TRUE(lock.Open(AppendPathName(running, "__lock"), File::kWritePermission));
  ASSERT_TRUE(lock.Lock(File::kExclusiveLock, false));

  CachingManager manager;
  EXPECT_FALSE(IsDirectoryCreated(abandoned));
  EXPECT_FALSE(IsDirectoryCreated(unlocked));
  EXPECT_TRUE(IsDirectoryCreated(running));
  EXPECT_EQ("Shared", manager.GetCurrentCache()->GetName());
  EXPECT_FALSE(manager.GetCurrentCache()->GetAppendPageURL());
}

TEST_F(CacheTest, CachedDownloadIsMovedIntoPlaceAndHostileNamesFailIt) {
  const std::vector<WebStreamEntry> entries = {{"mainData", std::string(300000, 'm')}, {"Data/level1", "level one"}};
  std::string container, error;
  ASSERT_TRUE(WriteWebStreamContainer(entries, {}, container, error));
  const std::string url = "http://player:secret@example.com/game/world.kweb?x=1";

  ConsoleCapture console;
  WebStream* stream = new WebStream(url.c_str(), 2);
  stream->AddRef();
  auto& decoder = static_cast<CompressedFileStreamDiskCache&>(stream->GetDecoder());
  const std::string temporary = decoder.GetTemporaryFolder();
  EXPECT_TRUE(IsFileOrDirectoryInUse(temporary));  // "__lock" held while downloading
  stream->FeedDownloadData(reinterpret_cast<const uint8_t*>(container.data()), container.size(), true);
  while (!stream->IsDecodingFinished() && !stream->GetError()) Thread::Sleep(0.001);
  ASSERT_EQ(nullptr, stream->GetError());
  const std::shared_ptr<Cache> held = GetCachingManager().GetCurrentCache();
  Cache& cache = *held;
  const std::string destination = cache.GetFolderPath(cache.GetFolderNameForURL(url, 2), false);
  EXPECT_EQ(destination, decoder.GetDestination());
  EXPECT_FALSE(IsDirectoryCreated(temporary));
  std::string text;
  ASSERT_TRUE(ReadStringFromFile(&text, AppendPathName(destination, "Data/level1")));
  EXPECT_EQ("level one", text);
  EXPECT_EQ(300000, GetFileLength(AppendPathName(destination, "mainData")));
  EXPECT_FALSE(IsFileCreated(AppendPathName(destination, "__lock")));
  int64_t time = 0;
  std::vector<std::string> names;
  ASSERT_TRUE(ReadCachedItemInfo(destination, time, names));
  EXPECT_EQ((std::vector<std::string>{"mainData", "Data/level1"}), names);
  EXPECT_NE(std::string::npos, console.Text().find("http://example.com/game/world.kweb?x=1 cached to "));
  EXPECT_EQ(std::string::npos, console.Text().find("secret"));
  UpdateWebStreamFiles();
  EXPECT_TRUE(stream->IsReady());
  stream->Release();

  // A directory entry that climbs out of the download's folder.
  std::string payload;
  const std::string name = "../../outside";
  for (int shift = 24; shift >= 0; shift -= 8) payload += char(1 >> shift);
  payload += name + '\0';
  const uint32_t offset = uint32_t(4 + name.size() + 9);
  for (int shift = 24; shift >= 0; shift -= 8) payload += char(offset >> shift);
  for (int shift = 24; shift >= 0; shift -= 8) payload += char(4 >> shift);
  payload += "evil";
  ASSERT_TRUE(WriteWebStreamContainerFromPayload(payload, {uint32_t(payload.size())}, {}, container, error));
  stream = new WebStream("http://example.com/evil.kweb", 0);
  stream->AddRef();
  const std::string evilTemporary = static_cast<CompressedFileStreamDiskCache&>(stream->GetDecoder()).GetTemporaryFolder();
  stream->FeedDownloadData(reinterpret_cast<const uint8_t*>(container.data()), container.size(), true);
  while (!stream->IsDecodingFinished() && !stream->GetError()) Thread::Sleep(0.001);
  EXPECT_STREQ(kWebStreamUnsafeNameError, stream->GetError());
  stream->Release();
  EXPECT_FALSE(IsDirectoryCreated(evilTemporary));
  EXPECT_FALSE(IsFileCreated(AppendPathName(Root(), "outside")));
  EXPECT_FALSE(IsFileCreated(AppendPathName(m_Folders.documents, "outside")));
}

TEST_F(CacheTest, OverlappingFilesAreEachWrittenWhole) {
  // The outer file spans many output chunks; the inner ones end inside the
  // first, while the outer is still being written.
  std::string data(400000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char('a' + (i * 7 + i / 251) % 26);
  const std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> files = {
      {"outer", {0, 400000}}, {"inner", {100, 50}}, {"same", {0, 400000}}, {"tail", {399990, 10}}};
  std::string container, error;
  const std::string payload = PayloadWithRanges(files, data);
  ASSERT_TRUE(WriteWebStreamContainerFromPayload(payload, {uint32_t(payload.size())}, {}, container, error)) << error;
  std::string destination;
  ASSERT_STREQ(nullptr, DownloadCached("http://example.com/nested.kweb", container, &destination));
  for (const auto& file : files) {
    SCOPED_TRACE(file.first);
    std::string text;
    ASSERT_TRUE(ReadStringFromFile(&text, AppendPathName(destination, file.first)));
    EXPECT_TRUE(text == data.substr(file.second.first, file.second.second));
  }
}

TEST_F(CacheTest, NamesOfTheCachesOwnFilesFailTheDownload) {
  for (const char* name : {"__info", "__lock", "./__info", "__lock/inside"}) {
    SCOPED_TRACE(name);
    std::string container, error;
    ASSERT_TRUE(WriteWebStreamContainer({{name, "mine"}, {"data", "payload"}}, {}, container, error)) << error;
    std::string destination;
    EXPECT_STREQ(kCacheReservedNameError, DownloadCached("http://example.com/reserved.kweb", container, &destination));
    EXPECT_EQ("", destination);
  }
}

TEST_F(CacheTest, AFolderCachedAgainIsIndexedOnce) {
  Cache cache;
  cache.Init("Local", false);
  cache.SetMaximumBytes(25);
  const int64_t now = int64_t(std::time(nullptr));
  const std::string again = MakeFolder(cache, "again", 10, now - 300);
  cache.AddCachedFolder(again, 10);
  const std::string older = MakeFolder(cache, "older", 10, now - 200);
  cache.AddCachedFolder(older, 10);
  // Cached anew, then found once more by a scan.
  MakeFolder(cache, "again", 10, now - 100);
  cache.AddCachedFolder(again, 10);
  cache.AddCachedFolder(again, 10);
  ASSERT_EQ(2u, cache.GetIndex().size());
  EXPECT_EQ(20, cache.GetBytesUsed());
  // Room for 10 deletes the folder that is now the oldest, not the new copy.
  EXPECT_TRUE(cache.FreeSpace(10));
  EXPECT_TRUE(IsDirectoryCreated(again));
  EXPECT_FALSE(IsDirectoryCreated(older));
  EXPECT_EQ(10, cache.GetBytesUsed());

  // A cached download counts once after its cache's scan has found it too.
  std::string container, error;
  ASSERT_TRUE(WriteWebStreamContainer({{"data", std::string(1000, 'x')}}, {}, container, error)) << error;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(nullptr, DownloadCached("http://example.com/twice.kweb", container, nullptr));
  GetCachingManager().SetCurrentCache("Shared", INT64_MAX, false);
  const std::shared_ptr<Cache> current = GetCachingManager().GetCurrentCache();
  current->WaitForScan();
  const int64_t scanned = current->GetBytesUsed();
  ASSERT_EQ(nullptr, DownloadCached("http://example.com/twice.kweb", container, nullptr));
  EXPECT_EQ(1u, current->GetIndex().size());
  EXPECT_LE(current->GetBytesUsed(), scanned + 100);
}

TEST_F(CacheTest, ACacheInUseOutlivesItsReplacement) {
  GetCachingManager();
  std::atomic<bool> stop{false};
  std::thread decoder([&] {
    while (!stop) {
      const std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
      (void)cache->FreeSpace(1);
      (void)cache->GetFolderNameForURL("http://example.com/a.kweb", 1);
      cache->AddCachedFolder(cache->GetFolderPath("held", false), 0);
    }
  });
  const std::shared_ptr<Cache> held = GetCachingManager().GetCurrentCache();
  for (int i = 0; i < 20; ++i) GetCachingManager().SetCurrentCache(i % 2 ? "Shared" : "Other", INT64_MAX, false);
  stop = true;
  decoder.join();
  EXPECT_EQ("Shared", held->GetName());
  EXPECT_TRUE(held->FreeSpace(1));
  GetCachingManager().SetCurrentCache("Shared", INT64_MAX, false);
  // Its scan reads this test's Documents folder, which goes with the test.
  GetCachingManager().GetCurrentCache()->WaitForScan();
}
