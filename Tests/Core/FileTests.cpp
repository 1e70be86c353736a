/*
 * Exercises the File stream wrapper and the path and folder helpers around it against a real
 * temporary folder. Each test gets its own folder from mkdtemp. Console output is routed into
 * gConsole, so tests can check which failures are reported and with what text. SetUp saves the
 * base folder and the console sink, and TearDown puts them back, so a test may change either. File
 * tracks a position: a read or write at that position needs no seek, any other offset needs one,
 * and a failed seek or write leaves the position at -1.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "Runtime/Utilities/ApplicationFolders.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Accumulates everything the console sink receives. SetUp clears it so each test starts empty, and
// tests clear it again between checks.
std::string gConsole;
void CaptureConsole(const char* text) { gConsole += text; }

// A fresh temporary folder per test, removed afterwards; console output is
// captured and the base folder restored.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the array must be writable, and
    // afterwards it holds the created folder's path.
    char pattern[] = "/tmp/korvo-file-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Root = pattern;
    m_PreviousBase = GetBaseFolder();
    // The previous sink is kept so that TearDown can restore it even when a test stops midway.
    m_PreviousSink = SetConsoleSink(&CaptureConsole);
    gConsole.clear();
  }
  void TearDown() override {
    SetConsoleSink(m_PreviousSink);
    SetBaseFolder(m_PreviousBase);
    // remove_all with an error_code does not throw, so a folder that is already gone or only
    // partly removable cannot fail TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(m_Root, ignored);  // does not follow links
  }

  std::string Path(const std::string& name) const { return m_Root + "/" + name; }
  // An ASSERT inside a helper returns only from the helper, so the calling test keeps running
  // after a failed write.
  void Write(const std::string& name, const std::string& content) const {
    ASSERT_TRUE(WriteBytesToFile(content.data(), int(content.size()), Path(name)));
  }
  std::string Contents(const std::string& name) const {
    std::string s;
    EXPECT_TRUE(ReadStringFromFile(&s, Path(name)));
    return s;
  }

  std::string m_Root;
  std::string m_PreviousBase;
  ConsoleSink m_PreviousSink = nullptr;
};

TEST_F(FileTest, ReadAtTheTrackedPositionDoesNotSeek) {
  // A pipe cannot seek: reads succeed only while no seek is needed.
  const std::string fifo = Path("pipe");
  // Opening a named pipe blocks until both ends are opened, so the writer runs on its own thread
  // while this thread opens the read end.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    FILE* out = std::fopen(fifo.c_str(), "wb");
    std::fputs("0123456789", out);
    std::fclose(out);
  });
  File file;
  ASSERT_TRUE(file.Open(fifo, File::kReadPermission));
  char buffer[8] = {};
  EXPECT_EQ(file.Read(0, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(file.Read(4, buffer, 4), 4);  // continues where the first stopped
  EXPECT_EQ(std::string(buffer, 4), "4567");
  EXPECT_EQ(file.GetPosition(), 8);
  // Any other position needs a seek, which a pipe refuses.
  EXPECT_EQ(file.Read(2, buffer, 2), 0);
  // The refused seek leaves the position at -1 rather than 8.
  EXPECT_EQ(file.GetPosition(), -1);
  EXPECT_TRUE(file.Close());
  // Joined after Close, so the writer has finished whether or not all ten bytes were read.
  writer.join();
}

TEST_F(FileTest, ReadAcrossTheEndAndAtOtherPositions) {
  Write("ten", "0123456789");
  File file;
  ASSERT_TRUE(file.Open(Path("ten"), File::kReadPermission));
  char buffer[16] = {};
  // Asking for 8 bytes at offset 6 of a 10-byte file returns the 4 that exist and moves the
  // tracked position to 10.
  EXPECT_EQ(file.Read(6, buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file.GetPosition(), 10);
  // At the end of the file a read returns 0.
  EXPECT_EQ(file.Read(10, buffer, 4), 0);
  EXPECT_EQ(file.Read(1, buffer, 3), 3);  // seeks back
  EXPECT_EQ(std::string(buffer, 3), "123");
  EXPECT_EQ(file.GetPosition(), 4);
  // Writing to a stream opened for reading fails and loses the position.
  EXPECT_FALSE(file.Write(4, "x", 1));
  EXPECT_EQ(file.GetPosition(), -1);
  file.Close();
  // Close clears the stored path.
  EXPECT_EQ(file.GetPath(), "");
}

TEST_F(FileTest, AppendStartsAtTheEnd) {
  Write("log", "0123456789");
  File file;
  ASSERT_TRUE(file.Open(Path("log"), File::kAppendPermission));
  // Append mode puts the tracked position at the current length, 10, and the write advances it: 10
  // + 3 = 13.
  EXPECT_EQ(file.GetPosition(), 10);
  EXPECT_TRUE(file.Write("abc", 3));
  EXPECT_EQ(file.GetPosition(), 13);
  file.Close();
  EXPECT_EQ(Contents("log"), "0123456789abc");
}

TEST_F(FileTest, ReadThenWriteAtTheTrackedPositionInReadWriteMode) {
  Write("data", "aaaaaaaa");
  File file;
  ASSERT_TRUE(file.Open(Path("data"), File::kReadWritePermission));
  char buffer[4];
  ASSERT_EQ(file.Read(0, buffer, 3), 3);
  // After reading 3 bytes the tracked position is 3. Writing there switches direction without
  // changing the offset.
  EXPECT_TRUE(file.Write(3, "XY", 2));  // same position as tracked, other direction
  // The overload without an offset writes at the tracked position, which is 5 after XY.
  EXPECT_TRUE(file.Write("Z", 1));
  // Offset 6 matches the position after Z, so this reads the untouched bytes 6 and 7.
  ASSERT_EQ(file.Read(6, buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "aa");
  // Offset 0 differs from the tracked 8, so this write seeks back. The final content combines all
  // four writes.
  EXPECT_TRUE(file.Write(0, "0", 1));
  file.Close();
  EXPECT_EQ(Contents("data"), "0aaXYZaa");
}

TEST_F(FileTest, RetryWaitsForAFileThatAppears) {
  const std::string late = Path("late");
  File file;
  // Silent mode returns false without reporting, so the console stays empty for the check at the
  // end.
  EXPECT_FALSE(file.Open(late, File::kReadPermission, File::kSilentReturnOnOpenFail));
  // Appears well within the four 0.2 s waits.
  std::thread creator([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    FILE* out = std::fopen(late.c_str(), "wb");
    std::fclose(out);
  });
  // Retry mode waits between attempts, so the file created 50 ms later is found and nothing is
  // reported.
  EXPECT_TRUE(file.Open(late, File::kReadPermission, File::kRetryOnOpenFail));
  creator.join();
  file.Close();
  EXPECT_EQ(gConsole, "");
}

TEST_F(FileTest, FailuresAreReportedUnlessSilent) {
  // The parent folder does not exist either, so every open of this path fails.
  const std::string missing = Path("missing/file");
  File file;
  EXPECT_FALSE(file.Open(missing, File::kReadPermission, File::kSilentReturnOnOpenFail));
  EXPECT_EQ(gConsole, "");
  EXPECT_FALSE(file.Open(missing, File::kReadPermission));
  // The report names the path. When the search fails, the streamed console text shows what was
  // captured.
  EXPECT_NE(gConsole.find("Failed to open file at path: " + missing), std::string::npos) << gConsole;
  EXPECT_NE(gConsole.find("(Filename: Runtime/Utilities/File Line: 281)"), std::string::npos) << gConsole;
  // 7 is not one of the permission values, so Open fails, and silent mode keeps the failure out of
  // the console.
  EXPECT_FALSE(file.Open(Path("x"), 7, File::kSilentReturnOnOpenFail));  // no such mode

  gConsole.clear();
  char buffer[2];
  // file never opened successfully, so Read reports the failure and returns 0.
  EXPECT_EQ(file.Read(0, buffer, 2), 0);
  EXPECT_NE(gConsole.find("Reading failed because the file was not opened\n \n(Filename: Runtime/Utilities/File "
                          "Line: 376)"),
            std::string::npos)
      << gConsole;
  gConsole.clear();
  EXPECT_FALSE(file.Write(0, "x", 1));
  EXPECT_FALSE(file.Write("x", 1));
  // Both write overloads report the same message, each followed by an empty line, in call order.
  EXPECT_EQ(gConsole,
            "Writing failed because the file was not opened\n \n(Filename: Runtime/Utilities/File Line: 449)\n\n"
            "Writing failed because the file was not opened\n \n(Filename: Runtime/Utilities/File Line: 407)\n\n");
  // Locking a stream that is not open fails.
  EXPECT_FALSE(file.Lock(File::kExclusiveLock, false));

  gConsole.clear();
  // The whole-file helper reports through the same open-failure message.
  EXPECT_FALSE(WriteBytesToFile("x", 1, missing));
  EXPECT_NE(gConsole.find("Failed to open file at path: "), std::string::npos);
}

TEST_F(FileTest, WholeFileHelpers) {
  Write("empty", "");
  std::string s = "stale";
  // Reading an empty file succeeds and replaces the previous content, so s no longer holds
  // "stale".
  EXPECT_TRUE(ReadStringFromFile(&s, Path("empty")));
  EXPECT_EQ(s, "");
  EXPECT_FALSE(ReadStringFromFile(&s, Path("missing")));
  // A folder opens as a stream but has no contents to read.
  EXPECT_FALSE(ReadStringFromFile(&s, m_Root));
  // A folder reports length 0, as a missing file does below.
  EXPECT_EQ(GetFileLength(m_Root), 0);
  EXPECT_EQ(gConsole, "");  // none of these report

  Write("five", "12345");
  EXPECT_EQ(GetFileLength(Path("five")), 5);
  EXPECT_EQ(GetFileLength(Path("missing")), 0);
  char buffer[8] = {};
  EXPECT_TRUE(ReadFromFile(Path("five"), buffer, 5));
  EXPECT_EQ(std::string(buffer, 5), "12345");
  // Reading fewer bytes than the file holds succeeds.
  EXPECT_TRUE(ReadFromFile(Path("five"), buffer, 2));
  // Asking for 6 bytes of a 5-byte file fails rather than returning a short read.
  EXPECT_FALSE(ReadFromFile(Path("five"), buffer, 6));
  EXPECT_FALSE(ReadFromFile(Path("missing"), buffer, 1));

  // Truncates what was there.
  Write("five", "ab");
  EXPECT_EQ(Contents("five"), "ab");
}

TEST_F(FileTest, RelativePathsResolveAgainstTheBaseFolder) {
  EXPECT_TRUE(IsAbsolutePath("/a"));
  EXPECT_FALSE(IsAbsolutePath("a/b"));
  // An empty path is not absolute.
  EXPECT_FALSE(IsAbsolutePath(""));
  SetBaseFolder(m_Root);
  // MakeAbsolutePath joins a relative path to the base folder with a slash and leaves an absolute
  // path unchanged.
  EXPECT_EQ(MakeAbsolutePath("x/y"), m_Root + "/x/y");
  EXPECT_EQ(MakeAbsolutePath("/x"), "/x");
  // With the base folder set to m_Root, a relative path lands inside the test folder.
  ASSERT_TRUE(WriteBytesToFile("hi", 2, "rel.txt"));
  EXPECT_TRUE(IsFileCreated(Path("rel.txt")));
  EXPECT_EQ(GetFileLength("rel.txt"), 2);
  EXPECT_TRUE(CreateDirectoryRecursive("p/q"));
  EXPECT_TRUE(IsDirectoryCreated(Path("p/q")));
}

TEST_F(FileTest, FolderListingFilters) {
  ASSERT_TRUE(CreateDirectory(Path("list")));
  // The expected set below leaves out a name starting with a dot, the exact name CVS, a name
  // ending in ~ and one ending in .TMP. cvsfile and e.tmpx only contain such text, and they stay
  // in.
  for (const char* name : {"a.txt", ".hidden", "CVS", "b~", "c.TMP", "d", "e.tmpx", "cvsfile"})
    Write(std::string("list/") + name, "x");
  // Subfolders are listed as well, as full paths.
  ASSERT_TRUE(CreateDirectory(Path("list/sub")));
  std::set<std::string> contents;
  ASSERT_TRUE(GetFolderContents(Path("list"), contents));
  const std::string base = Path("list");
  EXPECT_EQ(contents, (std::set<std::string>{base + "/a.txt", base + "/cvsfile", base + "/d", base + "/e.tmpx",
                                             base + "/sub"}));
  // Listing a folder that does not exist fails.
  EXPECT_FALSE(GetFolderContents(Path("nothing"), contents));
}

TEST_F(FileTest, CreateDirectoryRecursiveCreatesOutermostFirst) {
  ASSERT_TRUE(CreateDirectoryRecursive(Path("x/y/z")));
  EXPECT_TRUE(IsDirectoryCreated(Path("x")));
  EXPECT_TRUE(IsDirectoryCreated(Path("x/y")));
  EXPECT_TRUE(IsDirectoryCreated(Path("x/y/z")));
  struct stat st;
  ASSERT_EQ(stat(Path("x/y").c_str(), &st), 0);
  // umask can only be read by setting it, so it is set to 0 and put straight back. The folder must
  // carry 0755 minus the masked bits; with mask 022 that is 0755.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0755u & ~mask);
  // Creating a folder chain that already exists counts as success.
  EXPECT_TRUE(CreateDirectoryRecursive(Path("x/y/z")));  // already there

  Write("plain", "x");
  // A file in the path blocks creation beneath it, and a file with the target name fails too.
  EXPECT_FALSE(CreateDirectoryRecursive(Path("plain/sub")));
  EXPECT_FALSE(CreateDirectoryRecursive(Path("plain")));
  // CreateDirectory fails on an existing file but succeeds on an existing folder.
  EXPECT_FALSE(CreateDirectory(Path("plain")));
  EXPECT_TRUE(CreateDirectory(Path("x")));
  EXPECT_TRUE(IsFileCreated(Path("plain")));
  // IsFileCreated and IsDirectoryCreated tell files and folders apart.
  EXPECT_FALSE(IsFileCreated(Path("x")));
  EXPECT_FALSE(IsDirectoryCreated(Path("plain")));
}

TEST_F(FileTest, DeleteRemovesLinksWithoutFollowingThem) {
  // Outside the folder to delete: a folder with a file, and a file.
  Write("outside-file", "keep");
  ASSERT_TRUE(CreateDirectoryRecursive(Path("outside/inner")));
  Write("outside/inner/precious", "keep");

  ASSERT_TRUE(CreateDirectoryRecursive(Path("victim/a/b")));
  Write("victim/a/b/file", "x");
  Write("victim/top", "x");
  // Four kinds of link inside victim: one to a folder outside, one to a file outside, one relative
  // link that climbs from victim/a/b back to the test root, and one that points at nothing.
  ASSERT_EQ(symlink(Path("outside").c_str(), Path("victim/a/dirlink").c_str()), 0);
  ASSERT_EQ(symlink(Path("outside-file").c_str(), Path("victim/filelink").c_str()), 0);
  ASSERT_EQ(symlink("../../..", Path("victim/a/b/up").c_str()), 0);
  ASSERT_EQ(symlink(Path("nowhere").c_str(), Path("victim/dangling").c_str()), 0);

  // Deleting victim removes the links themselves, so the targets outside keep their content.
  EXPECT_TRUE(DeleteFileOrDirectory(Path("victim")));
  EXPECT_FALSE(IsDirectoryCreated(Path("victim")));
  EXPECT_EQ(Contents("outside/inner/precious"), "keep");
  EXPECT_EQ(Contents("outside-file"), "keep");

  // A link named directly, also with a trailing slash, is removed itself.
  ASSERT_EQ(symlink(Path("outside").c_str(), Path("link").c_str()), 0);
  // Path resolution normally follows a link that is named with a trailing slash, yet only the link
  // is removed here.
  EXPECT_TRUE(DeleteFileOrDirectory(Path("link/")));
  struct stat st;
  // lstat does not follow links, so its failure shows the link itself is gone.
  EXPECT_NE(lstat(Path("link").c_str(), &st), 0);
  EXPECT_EQ(Contents("outside/inner/precious"), "keep");

  EXPECT_TRUE(DeleteFileOrDirectory(Path("outside-file")));
  EXPECT_FALSE(IsFileCreated(Path("outside-file")));
  // Deleting a path that does not exist reports failure.
  EXPECT_FALSE(DeleteFileOrDirectory(Path("missing")));
}

TEST_F(FileTest, InUseByLockAndSymlinkCyclesEnd) {
  ASSERT_TRUE(CreateDirectoryRecursive(Path("cache/a")));
  Write("cache/a/data", "x");
  // Cycles and links out of the folder are not descended into.
  ASSERT_EQ(symlink(Path("cache").c_str(), Path("cache/a/loop").c_str()), 0);
  ASSERT_EQ(symlink("..", Path("cache/a/parent").c_str()), 0);
  ASSERT_TRUE(CreateDirectory(Path("elsewhere")));
  Write("elsewhere/locked", "x");
  ASSERT_EQ(symlink(Path("elsewhere").c_str(), Path("cache/out").c_str()), 0);

  // Nothing under cache is locked yet.
  EXPECT_FALSE(IsFileOrDirectoryInUse(Path("cache")));

  File holder;
  ASSERT_TRUE(holder.Open(Path("cache/a/data"), File::kReadPermission));
  ASSERT_TRUE(holder.Lock(File::kExclusiveLock, true));
  File other;
  ASSERT_TRUE(other.Open(Path("cache/a/data"), File::kReadPermission));
  // While the holder keeps its exclusive lock, a second handle on the same file cannot take even a
  // shared lock.
  EXPECT_FALSE(other.Lock(File::kSharedLock, false));
  other.Close();
  // The locked file is found both when it is named directly and when the check walks the folder.
  EXPECT_TRUE(IsFileOrDirectoryInUse(Path("cache/a/data")));
  EXPECT_TRUE(IsFileOrDirectoryInUse(Path("cache")));
  // A lock on a file behind a folder link does not count.
  File outsideHolder;
  ASSERT_TRUE(outsideHolder.Open(Path("elsewhere/locked"), File::kReadPermission));
  ASSERT_TRUE(outsideHolder.Lock(File::kExclusiveLock, true));
  ASSERT_TRUE(holder.Lock(File::kUnlock, true));
  // Only the locked file behind cache/out is still locked, and it is not counted.
  EXPECT_FALSE(IsFileOrDirectoryInUse(Path("cache")));
  // The check's own lock was released again.
  EXPECT_TRUE(holder.Lock(File::kExclusiveLock, false));
  holder.Close();
  outsideHolder.Close();

  // A missing path is not in use.
  EXPECT_FALSE(IsFileOrDirectoryInUse(Path("missing")));
}

// TestFolders reads this on each call, so changing it redirects the provider without installing it
// again.
std::string gDocuments;
// Documents and Caches share one folder.
struct TestFolders : ApplicationFolderProvider {
  std::string AppBundlePath() override { return "/bundle/App.app"; }
  std::string DocumentsDirectoryPath() override { return gDocuments; }
  std::string CachesDirectoryPath() override { return gDocuments; }
};

TEST_F(FileTest, StandardFoldersComeFromTheProviderAndAreCreated) {
  // Without a provider, each of these folder queries answers with an empty string.
  SetApplicationFolderProvider(nullptr);
  EXPECT_EQ(GetPersistentDataPath(), "");
  EXPECT_EQ(GetTemporaryCachePath(), "");
  EXPECT_EQ(GetAppBundlePath(), "");

  gDocuments = Path("home/Documents");
  TestFolders folders;
  SetApplicationFolderProvider(&folders);
  // The data path is the bundle path with /Data appended.
  EXPECT_EQ(GetDataPath(), "/bundle/App.app/Data");
  EXPECT_EQ(GetPersistentDataPath(), gDocuments);
  // Asking for the persistent path creates the folder, including its missing home parent.
  EXPECT_TRUE(IsDirectoryCreated(gDocuments));
  // Caches shares gDocuments, so the same folder comes back.
  EXPECT_EQ(GetTemporaryCachePath(), gDocuments);

  // A folder that cannot be made gives an empty answer.
  Write("blocker", "x");
  gDocuments = Path("blocker/Documents");
  // blocker is a plain file, so no Documents folder can be created under it.
  EXPECT_EQ(GetPersistentDataPath(), "");
  // The provider is a local object, so it is uninstalled before it goes out of scope.
  SetApplicationFolderProvider(nullptr);
}

}  // namespace
