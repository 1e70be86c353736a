// The download cache: folder names, expiry, freeing space oldest first,
// abandoned temporary folders, and a cached download end to end.
#include <gtest/gtest.h>

#include <ctime>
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

  DocumentsProvider m_Folders;
};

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
  EXPECT_EQ("Shared", manager.GetCurrentCache().GetName());
  EXPECT_FALSE(manager.GetCurrentCache().GetAppendPageURL());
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
  Cache& cache = GetCachingManager().GetCurrentCache();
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
