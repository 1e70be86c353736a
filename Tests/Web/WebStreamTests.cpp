// The compressed web-stream container: header parsing, the chunk queue,
// decoding fed in chunks, truncated and hostile containers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/CompressedFileStreamMemory.h"
#include "Runtime/Misc/WebStream.h"
#include "Runtime/Threads/Thread.h"
#include "Tools/WebStream/WebStreamWriter.h"

namespace {

std::string Pattern(size_t size, uint32_t seed) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // Compressible but not trivial.
    text[i] = char('a' + (seed >> 28));
  }
  return text;
}

std::string MakeContainer(const std::vector<WebStreamEntry>& entries, WebStreamPackOptions options = {}) {
  std::string container, error;
  EXPECT_TRUE(WriteWebStreamContainer(entries, options, container, error)) << error;
  return container;
}

std::string FromPayload(const std::string& payload) {
  std::string container, error;
  EXPECT_TRUE(WriteWebStreamContainerFromPayload(payload, {uint32_t(payload.size())}, {}, container, error));
  return container;
}

const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

void AppendU32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char(value >> shift);
}

struct HeaderCase {
  const char* name;
  std::string bytes;
  WebStream::ParseResult result;
};

std::string Header(uint32_t formatVersion, uint32_t levelsNeeded, uint32_t levelCount, bool withSize = true) {
  std::string h = std::string("KorvoWeb") + '\0';
  AppendU32(h, formatVersion);
  h += std::string("v1") + '\0' + std::string("v2") + '\0';
  AppendU32(h, 0);
  const size_t sizeAt = h.size();
  AppendU32(h, 0);
  AppendU32(h, levelsNeeded);
  AppendU32(h, levelCount);
  for (uint32_t i = 0; i < levelCount; ++i) {
    AppendU32(h, i);
    AppendU32(h, 100 * (i + 1));
  }
  if (formatVersion >= 2 && withSize) AppendU32(h, 12345);
  const uint32_t size = uint32_t(h.size());
  for (int i = 0; i < 4; ++i) h[sizeAt + size_t(i)] = char(size >> (24 - 8 * i));
  return h;
}

}  // namespace

TEST(WebStreamHeader, ParsesIncrementallyAndRefusesBadContainers) {
  const std::string v2 = Header(2, 1, 3);
  std::string badSignature = v2;
  badSignature[0] = 'X';
  std::string tooLargeTable = Header(2, 1, 2);
  tooLargeTable[tooLargeTable.size() - 16 - 4 - 1] = char(200);  // level count 200: beyond the header size
  const std::vector<HeaderCase> cases = {
      {"complete", v2, WebStream::kHeaderComplete},
      {"first 7 bytes", v2.substr(0, 7), WebStream::kHeaderNeedsMoreData},
      {"wrong signature, first NUL there", badSignature.substr(0, 9), WebStream::kHeaderInvalid},
      {"all but the last byte", v2.substr(0, v2.size() - 1), WebStream::kHeaderNeedsMoreData},
      {"fewer levels than needed", Header(2, 4, 3), WebStream::kHeaderInvalid},
      {"level table beyond the header size", tooLargeTable, WebStream::kHeaderInvalid},
      {"format version 1", Header(1, 1, 1), WebStream::kHeaderComplete},
      {"empty", std::string(), WebStream::kHeaderNeedsMoreData},
  };
  for (const HeaderCase& c : cases) {
    WebStreamHeader header;
    const uint8_t* begin = Bytes(c.bytes);
    EXPECT_EQ(c.result, WebStream::ParseHeader(header, begin, begin + c.bytes.size())) << c.name;
  }
  WebStreamHeader header;
  ASSERT_EQ(WebStream::kHeaderComplete, WebStream::ParseHeader(header, Bytes(v2), Bytes(v2) + v2.size()));
  EXPECT_EQ(3u, header.levels.size());
  EXPECT_EQ(300u, header.levels[2].second);
  EXPECT_EQ(12345u, header.completeFileSize);
  EXPECT_EQ(v2.size(), header.headerSize);
  const std::string v1 = Header(1, 1, 1);
  ASSERT_EQ(WebStream::kHeaderComplete, WebStream::ParseHeader(header, Bytes(v1), Bytes(v1) + v1.size()));
  EXPECT_EQ(0u, header.completeFileSize);
}

TEST(WebStreamQueue, FillsChunksOf128KBAndTopsUpTheLast) {
  WebStream* stream = new WebStream(nullptr, 0, false);
  stream->AddRef();
  const std::string bytes(300000, 'x');
  stream->FeedDownloadData(Bytes(bytes), bytes.size(), false);
  EXPECT_EQ((std::vector<size_t>{131072, 131072, 37856}), stream->GetQueuedChunkSizes());
  stream->FeedDownloadData(Bytes(bytes), 10, false);
  EXPECT_EQ((std::vector<size_t>{131072, 131072, 37866}), stream->GetQueuedChunkSizes());
  stream->Release();
  EXPECT_LE(GetSpareWebStreamChunkCount(), WebStream::kMaxSpareChunks);
}

TEST(WebStreamDecoding, FeedInAnyChunkSizeGivesTheSameFiles) {
  const std::vector<WebStreamEntry> entries = {
      {"mainData", Pattern(300000, 1)}, {"sharedassets0.assets", Pattern(5000, 2)}, {"empty", ""},
      {"Managed/Game.dll", Pattern(150000, 3)}};
  const std::string container = MakeContainer(entries);
  for (size_t chunk : {size_t(1) << 20, size_t(200000), size_t(4096), size_t(7)}) {
    std::vector<WebStreamEntry> files;
    std::string error;
    ASSERT_TRUE(ReadWebStreamContainer(Bytes(container), container.size(), chunk, files, error)) << chunk << error;
    ASSERT_EQ(entries.size(), files.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].name, files[i].name);
      EXPECT_TRUE(entries[i].data == files[i].data) << entries[i].name << " in chunks of " << chunk;
    }
  }
}

TEST(WebStreamDecoding, SmallDownloadIsDecodedOnlyAfterTheFinalFeed) {
  const std::string container = MakeContainer({{"a", "hello"}});
  ASSERT_LT(container.size(), WebStream::kChunkSize);
  WebStream* stream = new WebStream();
  stream->AddRef();
  stream->FeedDownloadData(Bytes(container), container.size(), false);
  Thread::Sleep(0.15);
  EXPECT_EQ(0u, stream->GetBytesDecoded());
  EXPECT_FALSE(stream->IsDecodingFinished());
  stream->FeedDownloadData(nullptr, 0, true);
  while (!stream->IsDecodingFinished() && !stream->GetError()) Thread::Sleep(0.001);
  EXPECT_EQ(nullptr, stream->GetError());
  WebStreamHeader header;
  WebStream::ParseHeader(header, Bytes(container), Bytes(container) + container.size());
  EXPECT_EQ(container.size() - header.headerSize, stream->GetBytesDecoded());
  stream->Release();
}

TEST(WebStreamDecoding, BadContainersEndWithTheirMessage) {
  const std::string good = MakeContainer({{"mainData", Pattern(200000, 4)}});
  WebStreamHeader header;
  ASSERT_EQ(WebStream::kHeaderComplete, WebStream::ParseHeader(header, Bytes(good), Bytes(good) + good.size()));
  std::string corrupt = good;
  for (size_t i = header.headerSize + 40; i < header.headerSize + 200; ++i) corrupt[i] = char(0xFF);

  std::string name = "../escape";
  std::string climbing;
  AppendU32(climbing, 1);
  climbing += name + '\0';
  AppendU32(climbing, uint32_t(4 + name.size() + 9));
  AppendU32(climbing, 3);
  climbing += "abc";
  std::string absolute = climbing;
  absolute.replace(4, name.size(), "/etc/abc1");
  std::string overflowing;
  AppendU32(overflowing, 1);
  overflowing += std::string("a") + '\0';
  AppendU32(overflowing, 0xFFFFFFF0u);
  AppendU32(overflowing, 0x20u);  // offset + size wraps past 2^32
  overflowing += std::string(32, 'z');
  std::string shortDirectory;
  AppendU32(shortDirectory, 5);
  shortDirectory += "only one";

  const struct {
    const char* name;
    std::string container;
    std::string message;
  } cases[] = {
      {"truncated LZMA data", good.substr(0, good.size() - 1000), "Bad file length."},
      {"corrupt LZMA data", corrupt, "Invalid Korvo Web File (Decompression Failure)."},
      {"payload shorter than its prefix", good.substr(0, header.headerSize + 5),
       "Invalid Korvo Web File (Couldn't Decode Properties)."},
      {"a name that climbs out", FromPayload(climbing), kWebStreamUnsafeNameError},
      {"an absolute name", FromPayload(absolute), kWebStreamUnsafeNameError},
      {"an offset that overflows", FromPayload(overflowing), kWebStreamFileRangeError},
      {"a directory that runs out", FromPayload(shortDirectory), "Invalid Korvo Web File (Can't read Directory)."},
  };
  for (const auto& c : cases) {
    std::vector<WebStreamEntry> files;
    std::string error;
    EXPECT_FALSE(ReadWebStreamContainer(Bytes(c.container), c.container.size(), 4096, files, error)) << c.name;
    EXPECT_EQ(c.message, error) << c.name;
  }
}

TEST(WebStreamDecoding, HugeDictionaryInThePropertiesIsNotAllocated) {
  std::string container = MakeContainer({{"a", Pattern(1000, 5)}});
  WebStreamHeader header;
  ASSERT_EQ(WebStream::kHeaderComplete,
            WebStream::ParseHeader(header, Bytes(container), Bytes(container) + container.size()));
  for (int i = 1; i <= 4; ++i) container[header.headerSize + size_t(i)] = char(0xFF);  // a 4 GB dictionary
  std::vector<WebStreamEntry> files;
  std::string error;
  ASSERT_TRUE(ReadWebStreamContainer(Bytes(container), container.size(), 4096, files, error)) << error;
  ASSERT_EQ(1u, files.size());
  EXPECT_EQ(Pattern(1000, 5), files[0].data);
}

// The decoder's dictionary grows with the output: matches that reach back
// past every earlier buffer size must still find their bytes, whether the
// properties name the packer's dictionary or a 4 GB one.
TEST(WebStreamDecoding, FarMatchesDecodeWhileTheDictionaryGrows) {
  const std::string half = Pattern(300000, 9);
  std::string container = MakeContainer({{"far", half + half}});
  WebStreamHeader header;
  ASSERT_EQ(WebStream::kHeaderComplete,
            WebStream::ParseHeader(header, Bytes(container), Bytes(container) + container.size()));
  for (bool hugeDictionary : {false, true}) {
    SCOPED_TRACE(hugeDictionary);
    if (hugeDictionary)
      for (int i = 1; i <= 4; ++i) container[header.headerSize + size_t(i)] = char(0xFF);
    std::vector<WebStreamEntry> files;
    std::string error;
    ASSERT_TRUE(ReadWebStreamContainer(Bytes(container), container.size(), 3000, files, error)) << error;
    ASSERT_EQ(1u, files.size());
    EXPECT_TRUE(files[0].data == half + half);
  }
}

TEST(WebStreamLevels, ReadyWithTheFirstNeededLevelAndDoneAtTheLast) {
  WebStreamPackOptions options;
  options.levelsNeeded = 1;
  options.levelEnds = {0, 1, 2};
  const std::string container =
      MakeContainer({{"level0", Pattern(1000, 6)}, {"level1", Pattern(1000, 7)}, {"level2", Pattern(1000, 8)}},
                    options);
  WebStream* stream = new WebStream();
  stream->AddRef();
  const size_t before = GetLiveWebStreamCount();
  stream->FeedDownloadData(Bytes(container), container.size(), true);
  while (!stream->IsDecodingFinished() && !stream->GetError()) Thread::Sleep(0.001);
  EXPECT_FALSE(stream->IsReady());
  UpdateWebStreamFiles();
  EXPECT_EQ(nullptr, stream->GetError());
  EXPECT_TRUE(stream->IsReady());
  EXPECT_EQ(3, stream->GetLevelsDone());
  EXPECT_EQ(before - 1, GetLiveWebStreamCount());
  const auto& directory = static_cast<CompressedFileStreamMemory&>(stream->GetDecoder()).GetDirectory();
  ASSERT_EQ(3u, directory.size());
  EXPECT_EQ("level2", directory[2].name);
  stream->Release();
}

TEST(WebStreamLevels, WithoutLevelRecordsReadyOnlyWhenDecodingIsDone) {
  const std::string payload = BuildWebStreamPayload({{"first", Pattern(1000, 3)}, {"big", Pattern(600000, 4)}});
  WebStreamPackOptions options;
  options.levelsNeeded = 0;
  std::string container, error;
  ASSERT_TRUE(WriteWebStreamContainerFromPayload(payload, {}, options, container, error)) << error;
  ASSERT_GT(container.size(), WebStream::kChunkSize);
  WebStream* stream = new WebStream();
  stream->AddRef();
  // The first full chunk decodes on its own; the rest has not arrived.
  stream->FeedDownloadData(Bytes(container), WebStream::kChunkSize, false);
  while (stream->GetBytesDecoded() == 0 && !stream->GetError()) Thread::Sleep(0.001);
  UpdateWebStreamFiles();
  EXPECT_EQ(nullptr, stream->GetError());
  EXPECT_FALSE(stream->IsReady());
  stream->FeedDownloadData(Bytes(container) + WebStream::kChunkSize, container.size() - WebStream::kChunkSize, true);
  while (!stream->IsDecodingFinished() && !stream->GetError()) Thread::Sleep(0.001);
  UpdateWebStreamFiles();
  EXPECT_EQ(nullptr, stream->GetError());
  EXPECT_TRUE(stream->IsReady());
  const auto& directory = static_cast<CompressedFileStreamMemory&>(stream->GetDecoder()).GetDirectory();
  ASSERT_EQ(2u, directory.size());
  stream->Release();
}
