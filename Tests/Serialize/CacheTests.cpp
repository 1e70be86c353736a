/*
 * Tests the serialization caches together with the writer and reader that use them. Byte-vector,
 * block-allocated, read-only block and file-backed caches are filled through CacheWriter or
 * prepared directly, then read back through CacheReader. The tests drive the reader across
 * 256-byte block boundaries, past the end of its permitted range and through a shared
 * CacheBlockPin. Each test checks the bytes, lengths, block and lock counts, and the console text
 * held by ConsoleCapture, counting the corruption message to prove a fault is reported exactly
 * once. File tests write temporary files and some then shrink or delete them under an open cache
 * to force read failures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "Runtime/Serialize/BlockMemoryCacher.h"
#include "Runtime/Serialize/CacheReader.h"
#include "Runtime/Serialize/CacheWriter.h"
#include "Runtime/Serialize/FileCacher.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/OpenFileTable.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/KorvoDefaultAllocator.h"
#include "Tests/Serialize/SerializeTestEnvironment.h"

namespace {

// Tail of the corruption report; tests count its occurrences in the captured console text to show
// that several failed reads of one reader give a single report.
const char kCorrupted[] = "is corrupted! Remove it and launch korvo again!";

// Byte i is the low 8 bits of i*7+1, so index 0 gives 1, index 1 gives 8 and index 37 gives 260,
// which truncates to 4; since 7 is odd the values within any 256-byte span are all distinct, so a
// misplaced byte inside a block fails comparison.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  return bytes;
}

// The returned path comes from TestTemporaryPath; a failed write is only a non-fatal expectation
// failure, so the caller still gets the path and the test continues.
std::string WriteTestFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = TestTemporaryPath(name);
  EXPECT_TRUE(WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), path));
  return path;
}

// Sizes 10, 256 and 300 fall below, exactly on and across one block boundary; after
// CompleteWriting the backing vector must equal the input with nothing padded, and no block may
// stay locked.
TEST(MemoryCacherTest, CompletedWritingLeavesExactlyTheWrittenBytes) {
  for (size_t size : {size_t(10), size_t(256), size_t(300)}) {
    std::vector<uint8_t> data;
    // The cacher writes into data from length 0, so the vector itself is what the expectations
    // compare.
    MemoryCacher cache(data, 0);
    CacheWriter writer;
    writer.Init(cache);
    const std::vector<uint8_t> bytes = Pattern(size);
    writer.Write(bytes.data(), bytes.size());
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(data, bytes) << size;
    EXPECT_EQ(cache.GetStreamLength(), size);
    EXPECT_EQ(cache.GetLockCount(), 0);
  }
}

// The block counts match length/256 + 1: 700 bytes give 2 + 1 = 3 and 256 bytes give 1 + 1 = 2, so
// a stream ending exactly on a boundary still counts one block past its end, and rewriting from
// position 0 shrinks the count.
TEST(BlockMemoryCacherTest, KeepsLengthOver256PlusOneBlocksAndIsReusedFromPositionZero) {
  BlockMemoryCacher cache(GetDefaultAllocator());
  CacheWriter writer;
  writer.Init(cache);
  const std::vector<uint8_t> first = Pattern(700);
  writer.Write(first.data(), first.size());
  EXPECT_TRUE(writer.CompleteWriting());
  EXPECT_EQ(cache.GetBlockCount(), 3u);

  // A second, shorter object written from 0 again.
  writer.Init(cache);
  const std::vector<uint8_t> second(256, 0x5A);
  writer.Write(second.data(), second.size());
  EXPECT_TRUE(writer.CompleteWriting());
  EXPECT_EQ(cache.GetBlockCount(), 2u);
  EXPECT_EQ(cache.GetStreamLength(), 256u);

  std::vector<uint8_t> read(256);
  CacheReader reader;
  // The reader's range is exactly the 256 bytes; the zero-length read at position 256 sits at the
  // very end of the range and must leave End at 256 without disturbing the bytes already read.
  reader.Init(cache, 0, 256);
  reader.Read(read.data(), read.size());
  reader.SetPosition(256);  // the block after the end has no storage
  reader.Read(read.data(), 0);
  EXPECT_EQ(reader.End(), 256u);
  EXPECT_EQ(read, second);
}

// MemoryCacherReadBlocks serves preallocated blocks for reading only; writing 600 bytes plus
// alignment into it must make CompleteWriting fail and leave the single block untouched, checked
// as still all zero.
TEST(CacheWriterTest, WritingIntoAReadOnlyCacheFailsToComplete) {
  std::vector<uint8_t> block(MemoryCacherReadBlocks::kBlockSize);
  uint8_t* blocks[1] = {block.data()};
  MemoryCacherReadBlocks cache(blocks, block.size());
  CacheWriter writer;
  writer.Init(cache);
  const std::vector<uint8_t> bytes = Pattern(600);
  writer.Write(bytes.data(), bytes.size());
  writer.Align();
  EXPECT_FALSE(writer.CompleteWriting());
  EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; }));
}

// Odd-sized writes and reads cross the 256-byte blocks in every way.
TEST(CacheReaderTest, OddSizedWritesAndReadsRoundTripAcrossBlocks) {
  const std::vector<uint8_t> bytes = Pattern(1500);
  std::vector<uint8_t> data;
  MemoryCacher cache(data, 0);
  CacheWriter writer;
  writer.Init(cache);
  // Write sizes run 1, 3, 5, …, 13, then 2, 4, …, 14, then 3, 5, … (step % 13 + 2), clipped at the
  // end, so the boundaries at 256, 512, … fall inside chunks at varying offsets.
  for (size_t at = 0, step = 1; at < bytes.size(); at += step, step = step % 13 + 2)
    writer.Write(bytes.data() + at, std::min(step, bytes.size() - at));
  ASSERT_TRUE(writer.CompleteWriting());
  ASSERT_EQ(data, bytes);

  // Captures output during the read-back so the test can require that reads inside the range
  // report nothing.
  ConsoleCapture capture;
  // A second cacher over the same vector, now given its full length, serves the read-back.
  MemoryCacher readCache(data, data.size());
  CacheReader reader;
  reader.Init(readCache, 0, data.size());
  std::vector<uint8_t> read(bytes.size());
  // Read sizes grow by 5 from 3 (3, 8, 13, …), so the 1500 bytes take 25 reads, the last clipped
  // from 123 to 48 bytes, and many reads start in one block and end in the next.
  for (size_t at = 0, step = 3; at < read.size(); at += step, step = step % 600 + 5)
    reader.Read(read.data() + at, std::min(step, read.size() - at));
  EXPECT_EQ(reader.End(), bytes.size());
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(capture.Text(), "");
}

TEST(CacheReaderTest, ValueStartingTwoBytesBeforeBlockEndTakesBothHalves) {
  std::vector<uint8_t> data = Pattern(512);
  MemoryCacher cache(data, data.size());
  CacheReader reader;
  reader.Init(cache, 0, data.size());
  // 254 is two bytes short of 256, so the value must join the last two bytes of block 0 with the
  // first two of block 1.
  reader.SetPosition(254);
  uint32_t value = 0;
  reader.ReadValue(value);
  uint32_t expected;
  // The expected value is a plain memcpy of the same four bytes, so the reader must keep them in
  // stream order across the join.
  std::memcpy(&expected, data.data() + 254, 4);
  EXPECT_EQ(value, expected);
  EXPECT_EQ(reader.GetPosition(), 258u);
}

TEST(CacheReaderTest, LargeReadsSkipTheBlockCacheAndStraddleDownloadBlocks) {
  const size_t blockSize = MemoryCacherReadBlocks::kBlockSize;
  const std::vector<uint8_t> bytes = Pattern(blockSize * 2 + 1000);
  std::vector<std::vector<uint8_t>> storage;
  std::vector<uint8_t*> blocks;
  // Each chunk is resized to kBlockSize, so the last one, holding 1000 bytes, is zero-padded,
  // while the length given to the cache below is still bytes.size().
  for (size_t at = 0; at < bytes.size(); at += blockSize) {
    storage.emplace_back(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + blockSize));
    storage.back().resize(blockSize);
  }
  for (std::vector<uint8_t>& block : storage) blocks.push_back(block.data());
  MemoryCacherReadBlocks cache(blocks.data(), bytes.size());

  CacheReader reader;
  // A single read from offset 10 to the end spans both full blocks and the partial third; End must
  // then equal the whole stream length.
  reader.Init(cache, 10, bytes.size() - 10);
  std::vector<uint8_t> read(bytes.size() - 10);
  reader.Read(read.data(), read.size());
  EXPECT_EQ(reader.End(), bytes.size());
  EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.begin() + 10));

  std::vector<uint8_t> direct(300);
  // The 300 bytes start 100 bytes before the first block boundary, so ReadThroughBlocks must join
  // the last 100 bytes of block 0 with the first 200 of block 1.
  EXPECT_TRUE(ReadThroughBlocks(cache, direct.data(), blockSize - 100, direct.size()));
  EXPECT_TRUE(std::equal(direct.begin(), direct.end(), bytes.begin() + blockSize - 100));
  // Twenty bytes from 10 before the stream end run past it; the call must fail rather than return
  // the zero padding of the last block.
  EXPECT_FALSE(ReadThroughBlocks(cache, direct.data(), bytes.size() - 10, 20));
}

// The last byte of the permitted range is readable; one more reports once and
// yields zeros from then on, and the position stops moving.
TEST(CacheReaderTest, ReadingPastTheRangeReportsOnceAndYieldsZeros) {
  std::vector<uint8_t> data = Pattern(600);
  MemoryCacher cache(data, data.size());
  for (size_t start : {size_t(0), size_t(250)}) {  // inside one block, and across a block end
    ConsoleCapture capture;
    CacheReader reader;
    reader.Init(cache, start, 10);
    std::vector<uint8_t> first(10);
    reader.Read(first.data(), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), data.begin() + start));
    EXPECT_EQ(capture.Text(), "");

    // The sentinels 0xFF and 0xFFFFFFFF show that an out-of-range read overwrites its destination
    // with zeros instead of leaving it as it was.
    uint8_t beyond = 0xFF;
    reader.ReadValue(beyond);
    EXPECT_EQ(beyond, 0);
    uint32_t more = 0xFFFFFFFF;
    reader.ReadValue(more);
    EXPECT_EQ(more, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    // End reports the range end, start + 10, not a position past the failed reads.
    EXPECT_EQ(reader.End(), start + 10);
    // Two failed reads, one report: the count must be exactly 1.
    EXPECT_EQ(capture.Count(kCorrupted), 1) << capture.Text();
    // The report names the memory cache as 'MemoryStream' and is followed by the bracketed reason.
    EXPECT_NE(capture.Text().find("The file 'MemoryStream' is corrupted! Remove it and launch korvo again!\n"
                                  "[Position out of bounds!]"),
              std::string::npos);
  }
}

// After a value straddles into the next block, reads that pass the range
// still give zeros although the block holds more bytes.
TEST(CacheReaderTest, RangeEndingInsideALaterBlockStaysBounded) {
  // 768 bytes make three complete blocks; the range [200, 300) begins in block 0.
  std::vector<uint8_t> data = Pattern(768);
  MemoryCacher cache(data, data.size());
  ConsoleCapture capture;
  CacheReader reader;
  reader.Init(cache, 200, 100);  // [200, 300): ends inside block 1
  // The 98-byte read already crosses from block 0 into block 1 at 256; block 1 holds bytes up to
  // 511, so only the range, not the block end, can stop the value that follows.
  std::vector<uint8_t> inside(98);
  reader.Read(inside.data(), inside.size());
  uint32_t straddling = 0;
  reader.ReadValue(straddling);  // 298..302 passes the end
  EXPECT_EQ(straddling, 0u);
  EXPECT_EQ(capture.Count(kCorrupted), 1);
}

// Consecutive readers of one cache hand a complete block on instead of
// unlocking and locking it again; an incomplete block, another block or
// another cache is never read through a held pin, and a reader that finds
// the pin taken (a read inside a read) keeps its own lock and drops it.
TEST(CacheReaderTest, HeldBlockPassesToTheNextReaderOfTheSameBlockOnly) {
  std::vector<uint8_t> data = Pattern(700);  // blocks 0 and 1 complete, block 2 not
  MemoryCacher cache(data, data.size());
  std::vector<uint8_t> other = Pattern(300);
  MemoryCacher otherCache(other, other.size());
  // One pin shared by every reader below; a lock count of 1 after a reader has finished means the
  // pin still holds a block.
  CacheBlockPin pin;
  // Each call builds a fresh reader bound to the pin and returns what it read; End(&pin) decides
  // whether the reader's block stays held by the pin or is released.
  const auto readAt = [&](MemoryCacher& from, size_t start, size_t size) {
    CacheReader reader;
    reader.Init(from, start, size, 0, &pin);
    std::vector<uint8_t> read(size);
    reader.Read(read.data(), size);
    EXPECT_EQ(reader.End(&pin), start + size);
    return read;
  };
  const std::vector<uint8_t> expected(data.begin() + 40, data.begin() + 60);

  EXPECT_EQ(readAt(cache, 10, 20), std::vector<uint8_t>(data.begin() + 10, data.begin() + 30));
  EXPECT_TRUE(pin.IsHeld());
  // The reader is gone but block 0 stays locked through the pin.
  EXPECT_EQ(cache.GetLockCount(), 1);
  // A second reader in block 0 takes over the held block, so the count stays 1 rather than 2.
  EXPECT_EQ(readAt(cache, 40, 20), expected);
  EXPECT_EQ(cache.GetLockCount(), 1);

  // Straddling into block 1: it ends there and is held instead.
  EXPECT_EQ(readAt(cache, 250, 20), std::vector<uint8_t>(data.begin() + 250, data.begin() + 270));
  // The lock on block 0 is replaced by one on block 1, where the read ended.
  EXPECT_EQ(cache.GetLockCount(), 1);
  // Reading another cache releases this cache's block (count 0) and the pin now holds the other
  // cache's block.
  EXPECT_EQ(readAt(otherCache, 4, 8), std::vector<uint8_t>(other.begin() + 4, other.begin() + 12));
  EXPECT_EQ(cache.GetLockCount(), 0);
  EXPECT_EQ(otherCache.GetLockCount(), 1);
  // The range 600-700 ends in block 2, which holds only 700 - 512 = 188 bytes and so is
  // incomplete; the pin is emptied and neither cache keeps a lock.
  EXPECT_EQ(readAt(cache, 600, 100), std::vector<uint8_t>(data.begin() + 600, data.end()));
  EXPECT_FALSE(pin.IsHeld());
  EXPECT_EQ(otherCache.GetLockCount(), 0);
  EXPECT_EQ(cache.GetLockCount(), 0);

  // Puts block 0 back into the pin before the nested case.
  EXPECT_EQ(readAt(cache, 0, 4), std::vector<uint8_t>(data.begin(), data.begin() + 4));
  CacheReader outer;
  outer.Init(cache, 8, 100, 0, &pin);
  EXPECT_EQ(readAt(cache, 40, 20), expected);
  // Two locks are outstanding: one through the pin and one kept by the outer reader, each dropped
  // separately below.
  EXPECT_EQ(cache.GetLockCount(), 2);
  std::vector<uint8_t> read(4);
  outer.Read(read.data(), read.size());
  EXPECT_EQ(read, std::vector<uint8_t>(data.begin() + 8, data.begin() + 12));
  // The outer reader's End drops its own lock, leaving only the pin's.
  outer.End(&pin);
  EXPECT_EQ(cache.GetLockCount(), 1);
  // Release empties the pin explicitly; without it the last block would stay locked.
  pin.Release();
  EXPECT_EQ(cache.GetLockCount(), 0);
}

TEST(CacheReaderTest, CheckReadableRefusesCountsBeyondTheBytesLeft) {
  std::vector<uint8_t> data(64);
  MemoryCacher cache(data, data.size());
  ConsoleCapture capture;
  CacheReader reader;
  reader.Init(cache, 0, 40);
  reader.Skip(8);
  // The range is 40 bytes and 8 are skipped, so 32 remain: 32 passes and 33 is refused.
  EXPECT_TRUE(reader.CheckReadable(32));
  EXPECT_FALSE(reader.CheckReadable(33));
  // 0x7FFFFFFF * 16 is about 32 GiB, beyond the 32-bit range, and must be refused as well.
  EXPECT_FALSE(reader.CheckReadable(uint64_t(0x7FFFFFFF) * 16));
  // The two refusals produce a single report.
  EXPECT_EQ(capture.Count(kCorrupted), 1);
}

// Fixture that registers the serialization test classes before each file-cache test.
class FileCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureSerializeTestClassesRegistered(); }
};

TEST_F(FileCacheTest, PinnedBlocksGrowTheCacheAndUnlockingShrinksItBack) {
  const std::vector<uint8_t> bytes = Pattern(40);
  // 16-byte blocks with at most 2 kept once unpinned; the 40-byte file makes blocks of 16, 16 and
  // 8 bytes.
  FileCacherRead cache(WriteTestFile("three_blocks", bytes), 16, 2);
  EXPECT_EQ(cache.GetStreamLength(), 40u);
  uint8_t* begin[3];
  uint8_t* end[3];
  for (size_t block = 0; block < 3; ++block) {
    ASSERT_TRUE(cache.LockBlock(block, &begin[block], &end[block]));
    EXPECT_TRUE(std::equal(begin[block], end[block], bytes.begin() + block * 16));
  }
  EXPECT_EQ(end[2] - begin[2], 8);  // the last block is shorter
  EXPECT_EQ(cache.GetCachedBlockCount(), 3u);
  // Unlocking all three trims the cache back to its limit of two; which block goes is not checked
  // here.
  for (size_t block = 0; block < 3; ++block) cache.UnlockBlock(block);
  EXPECT_EQ(cache.GetCachedBlockCount(), 2u);
}

// The cache remembers the block it found last; evicting that block, or a
// block that failed to read, must leave nothing stale behind.
TEST_F(FileCacheTest, RelockingAnEvictedBlockReadsItAgain) {
  const std::vector<uint8_t> bytes = Pattern(48);
  // With a limit of one block, each unlock in the loop forces an eviction.
  FileCacherRead cache(WriteTestFile("relock", bytes), 16, 1);
  uint8_t* begin = nullptr;
  uint8_t* end = nullptr;
  // The sequence locks the same block twice in a row and returns to blocks just evicted (0 after
  // 1, 1 after 2), so a stale remembered block would give wrong bytes.
  for (size_t block : {0, 0, 1, 0, 2, 2, 1}) {
    ASSERT_TRUE(cache.LockBlock(block, &begin, &end));
    EXPECT_TRUE(std::equal(begin, end, bytes.begin() + block * 16)) << block;
    uint8_t* otherBegin = nullptr;
    uint8_t* otherEnd = nullptr;
    // (block + 1) % 3 picks the neighbour: 0 gives 1, 1 gives 2, 2 gives 0.
    const size_t other = (block + 1) % 3;
    ASSERT_TRUE(cache.LockBlock(other, &otherBegin, &otherEnd));  // both pinned: two blocks held
    EXPECT_EQ(cache.GetCachedBlockCount(), 2u);
    cache.UnlockBlock(block);  // over the maximum: the unpinned older one goes
    EXPECT_EQ(cache.GetCachedBlockCount(), 1u);
    EXPECT_TRUE(std::equal(otherBegin, otherEnd, bytes.begin() + other * 16)) << other;
    cache.UnlockBlock(other);
  }
}

TEST_F(FileCacheTest, SixthFileClosesTheLeastRecentlyUsedAndItReopensOnDemand) {
  std::vector<std::unique_ptr<FileCacherRead>> caches;
  std::vector<std::vector<uint8_t>> contents;
  for (int i = 0; i < 6; ++i) {
    contents.push_back(Pattern(32 + i));
    // The files differ in length (32 + i) and each uses 16-byte blocks with one cached.
    caches.emplace_back(new FileCacherRead(WriteTestFile("file" + std::to_string(i), contents.back()), 16, 1));
  }
  std::vector<uint8_t> read(4);
  for (int i = 0; i < 6; ++i) {
    // ReadDirect opens the file on demand, so each call adds to the open count until it reaches
    // OpenFileTable::kSlotCount.
    EXPECT_TRUE(caches[i]->ReadDirect(read.data(), 16, 4));
    EXPECT_TRUE(std::equal(read.begin(), read.end(), contents[i].begin() + 16));
    EXPECT_EQ(OpenFileTable::GetOpenCount(), std::min(i + 1, OpenFileTable::kSlotCount));
  }
  // File 0 was closed for file 5; reading it opens it again.
  EXPECT_TRUE(caches[0]->ReadDirect(read.data(), 20, 4));
  EXPECT_TRUE(std::equal(read.begin(), read.end(), contents[0].begin() + 20));
  // Destroying every cacher must close every handle, leaving the table empty.
  caches.clear();
  EXPECT_EQ(OpenFileTable::GetOpenCount(), 0);
}

// A block whose read comes up short is not data: the reader reports the file
// as corrupted and yields zeros, for single values and for large reads.
TEST_F(FileCacheTest, BlockThatFailsToReadYieldsZerosAndOneReport) {
  const std::vector<uint8_t> bytes = Pattern(200);
  const std::string path = WriteTestFile("shrinking", bytes);
  // The cacher is opened on the 200-byte file; the rewrite below leaves 20 bytes, so block 0
  // (bytes 0-15) stays whole and block 1 (16-31) gets only 4.
  FileCacherRead cache(path, 16, 4);
  ASSERT_TRUE(WriteBytesToFile(bytes.data(), 20, path));  // the file shrinks under the cache

  {
    ConsoleCapture capture;
    CacheReader reader;
    reader.Init(cache, 0, bytes.size());
    uint32_t early = 0;
    reader.ReadValue(early);
    EXPECT_EQ(std::memcmp(&early, bytes.data(), 4), 0);
    // Offset 36 lies in block 2 (32-47), wholly beyond the shortened file, so its read fails and
    // the value comes back zero.
    reader.SetPosition(36);
    uint32_t value = 0xFFFFFFFF;
    reader.ReadValue(value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(capture.Count(kCorrupted), 1) << capture.Text();
    EXPECT_NE(capture.Text().find("The file '" + path + "' is corrupted!"), std::string::npos);
  }
  {
    ConsoleCapture capture;
    CacheReader reader;
    reader.Init(cache, 16, bytes.size() - 16);
    std::vector<uint8_t> large(bytes.size() - 16, 0xEE);
    reader.Read(large.data(), large.size());  // whole blocks go through ReadDirect
    // The first 16 output bytes map to block 1, which is left unchecked; from file offset 32 on,
    // the 0xEE fill must be overwritten with zeros.
    EXPECT_TRUE(std::all_of(large.begin() + 16, large.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(capture.Count(kCorrupted), 1) << capture.Text();
  }
}

// The file is deleted after the cacher is created, so the first block read cannot open it: one
// open-failure log, one corruption report and a zero value.
TEST_F(FileCacheTest, FileThatCannotBeOpenedIsReportedAndItsBlocksAreNotData) {
  const std::string path = WriteTestFile("vanishing", Pattern(64));
  FileCacherRead cache(path, 16, 4);
  ASSERT_TRUE(DeleteFileOrDirectory(path));
  ConsoleCapture capture;
  CacheReader reader;
  reader.Init(cache, 0, 64);
  uint32_t value = 0xFFFFFFFF;
  reader.ReadValue(value);
  EXPECT_EQ(value, 0u);
  // The log line carries the path and the source file name; the line number is left unmatched.
  EXPECT_EQ(capture.Count("Could not open file " + path + " for read\n \n(Filename: Runtime/Serialize/FileCache Line: "),
            1)
      << capture.Text();
  EXPECT_EQ(capture.Count(kCorrupted), 1);
}

TEST_F(FileCacheTest, ResourceImagesHoldTheFileAndAnswerOnlyRangesInsideIt) {
  const std::vector<uint8_t> bytes = Pattern(100);
  const std::string path = WriteTestFile("image.resourceImage", bytes);
  // The second argument chooses streaming: false loads the whole file into memory and leaves the
  // path empty, true keeps only the path, with no data and size 0.
  const ResourceImage image(path, false);
  ASSERT_EQ(image.GetSize(), 100u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.GetData()));
  EXPECT_EQ(image.GetPath(), "");

  const ResourceImage streaming(path, true);
  EXPECT_EQ(streaming.GetPath(), path);
  EXPECT_EQ(streaming.GetData(), nullptr);
  EXPECT_EQ(streaming.GetSize(), 0u);

  std::vector<uint8_t> data(16);
  MemoryCacher cache(data, data.size());
  struct Case {
    int64_t offset, size;
    bool inside;
  };
  // The cases are the whole image, its last 4 bytes, an empty range at the very end, one byte over
  // the end, a negative offset, a negative size, and two values whose sum exceeds the 32-bit
  // signed range; only the first three lie inside.
  for (const Case& c : {Case{0, 100, true}, Case{96, 4, true}, Case{100, 0, true}, Case{97, 4, false},
                        Case{-4, 4, false}, Case{0, -1, false}, Case{0x7FFFFFFF, 0x7FFFFFFF, false}}) {
    ConsoleCapture capture;
    CacheReader reader;
    // The reader's own range has nothing to do with the image; it names the stream,
    // 'MemoryStream', in any report.
    reader.Init(cache, 0, data.size());
    const void* answer = reader.GetResourceImageData(&image, c.offset, c.size);
    if (c.inside) {
      // An answer inside the image is a pointer into its loaded data at the offset.
      EXPECT_EQ(answer, image.GetData() + c.offset);
      EXPECT_EQ(capture.Text(), "");
    } else {
      EXPECT_EQ(answer, nullptr) << c.offset << " " << c.size;
      EXPECT_EQ(capture.Count(kCorrupted), 1);
    }
  }
  ConsoleCapture capture;
  CacheReader reader;
  reader.Init(cache, 0, data.size());
  // A null image yields null and logs that the resource image for this stream could not be loaded.
  EXPECT_EQ(reader.GetResourceImageData(nullptr, 0, 4), nullptr);
  EXPECT_NE(capture.Text().find("Resource image for 'MemoryStream' couldn't be loaded!\n \n"
                                "(Filename: Runtime/Serialize/CacheWrap Line: "),
            std::string::npos)
      << capture.Text();

  ConsoleCapture missing;
  // Loading a missing file without streaming gives size 0 and logs an incomplete-load message.
  const ResourceImage absent(TestTemporaryPath("no_such_image"), false);
  EXPECT_EQ(absent.GetSize(), 0u);
  EXPECT_NE(missing.Text().find("Resource image couldn't be loaded completely\n \n"
                                "(Filename: Runtime/Serialize/CacheWrap Line: "),
            std::string::npos)
      << missing.Text();
}

}  // namespace
