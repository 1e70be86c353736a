// Opening serialized files: the header and metadata checks, the bounds
// checks on sizes and counts, and the metadata of every format version.
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Serialize/SerializedFile.h"
#include "Tests/Serialize/SerializeTestEnvironment.h"
#include "Tests/Serialize/SerializedFileTestFiles.h"
#include "Tests/Support/ByteBuilder.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

// Metadata of a tool-written file starts at 20 with "3.4.1f5\0", target,
// type-tree count, long-path-id flag: the object count is at 20 + 20.
constexpr size_t kObjectCountAt = 40;
constexpr size_t kFirstEntryAt = 44;
constexpr size_t kEntrySize = 20;

// Two objects of 12 and 8 bytes; the second one ends exactly at the file end.
std::vector<uint8_t> WriterFile() {
  SerializedFileWriter writer;
  writer.AddObject(3, 49, 49, std::vector<uint8_t>(12, 0xAB));
  writer.AddObject(7, 49, 49, std::vector<uint8_t>(8, 0xCD));
  SerializedFileWriterExternal external;
  external.pathName = "library/korvo default resources";
  external.guid[2] = 0xE;
  writer.AddExternal(external);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(writer.Write(bytes));
  return bytes;
}

// A version 8 file: metadata at the end, led by the endianness byte.
TestFileLayout Version8Layout() {
  TestFileLayout layout;
  layout.version = 8;
  layout.objectData.assign(8, 0x11);
  TestFileObject object;
  object.pathID = 1;
  object.byteStart = 20;
  object.byteSize = 8;
  object.typeID = 49;
  object.classID = 49;
  layout.objects.push_back(object);
  return layout;
}

struct RejectCase {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
};

}  // namespace

TEST(SerializedFileHeader, ValidFilesOpen) {
  MemoryFile v9(WriterFile());
  ASSERT_TRUE(v9.opened) << v9.file.GetOpenFailure();
  ASSERT_EQ(v9.file.GetObjects().size(), 2u);
  EXPECT_EQ(v9.file.GetBuildTarget(), 9);
  EXPECT_EQ(v9.file.GetHighestPathID(), 7);
  ASSERT_EQ(v9.file.GetExternals().size(), 1u);
  EXPECT_EQ(v9.file.GetExternals()[0].pathName, "library/korvo default resources");
  EXPECT_EQ(v9.file.GetExternals()[0].guid.data[2], 0xEu);

  MemoryFile v8(BuildTestFile(Version8Layout()));
  ASSERT_TRUE(v8.opened) << v8.file.GetOpenFailure();
  EXPECT_EQ(v8.file.GetObjects()[0].byteStart, 20);
}

// Every header and table failure: opening fails without a message, and a
// hostile count never reserves room for what it announces.
TEST(SerializedFileHeader, RejectionTable) {
  EnsureSerializeTestClassesRegistered();
  const std::vector<RejectCase> cases = {
      {"shorter than the header", [] { auto b = WriterFile(); b.resize(19); return b; }},
      {"container longer than the file size", [] { auto b = WriterFile(); b.push_back(0); return b; }},
      {"container shorter than the file size", [] { auto b = WriterFile(); b.pop_back(); return b; }},
      {"version 1", [] { auto b = WriterFile(); PutBigEndian32(b, 8, 1); return b; }},
      {"version 10", [] { auto b = WriterFile(); PutBigEndian32(b, 8, 10); return b; }},
      {"metadata size 0xFFFFFFFF", [] { auto b = WriterFile(); PutBigEndian32(b, 0, 0xFFFFFFFFu); return b; }},
      {"metadata size 0 before version 9",
       [] { auto b = BuildTestFile(Version8Layout()); PutBigEndian32(b, 0, 0); return b; }},
      {"metadata larger than the file before version 9",
       [] { auto b = BuildTestFile(Version8Layout()); PutBigEndian32(b, 0, uint32_t(b.size() + 1)); return b; }},
      {"data offset beyond the file size",
       [] { auto b = WriterFile(); PutBigEndian32(b, 12, uint32_t(b.size() + 1)); return b; }},
      {"endianness byte 2", [] { auto b = WriterFile(); b[16] = 2; return b; }},
      {"endianness byte 2 before version 9",
       [] {
         auto b = BuildTestFile(Version8Layout());
         b[b.size() - GetBigEndian32(b, 0)] = 2;
         return b;
       }},
      // Added bounds checks.
      {"metadata size past the file end",
       [] { auto b = WriterFile(); PutBigEndian32(b, 0, uint32_t(b.size() - 20 + 1)); return b; }},
      {"empty metadata block in version 9", [] { auto b = WriterFile(); PutBigEndian32(b, 0, 0); return b; }},
      {"metadata size 0xFFFFFFFE", [] { auto b = WriterFile(); PutBigEndian32(b, 0, 0xFFFFFFFEu); return b; }},
      {"metadata too short for the object table",
       [] { auto b = WriterFile(); PutBigEndian32(b, 0, uint32_t(kFirstEntryAt + kEntrySize + 4 - 20)); return b; }},
      {"metadata ends inside the externals",
       [] { auto b = WriterFile(); PutBigEndian32(b, 0, GetBigEndian32(b, 0) - 40); return b; }},
      {"hostile object count",
       [] { auto b = WriterFile(); PutLittleEndian32(b, kObjectCountAt, 0x7FFFFFFFu); return b; }},
      {"hostile external count",
       [] {
         auto b = WriterFile();
         PutLittleEndian32(b, kFirstEntryAt + 2 * kEntrySize, 0xFFFFFFFFu);
         return b;
       }},
      {"negative byte start",
       [] { auto b = WriterFile(); PutLittleEndian32(b, kFirstEntryAt + 4, 0x80000000u); return b; }},
      {"negative byte size",
       [] { auto b = WriterFile(); PutLittleEndian32(b, kFirstEntryAt + 8, 0xFFFFFFF0u); return b; }},
      {"byte start + size overflows",
       [] {
         auto b = WriterFile();
         PutLittleEndian32(b, kFirstEntryAt + 4, 0x7FFFFFF0u);
         PutLittleEndian32(b, kFirstEntryAt + 8, 0x7FFFFFF0u);
         return b;
       }},
  };
  for (const RejectCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleCapture capture;
    MemoryFile memory(c.make());
    EXPECT_FALSE(memory.opened);
    EXPECT_FALSE(memory.file.GetOpenFailure().empty());
    EXPECT_EQ(capture.Text(), "");
    // Never room for more than the file really holds (2 objects, 1 external).
    EXPECT_LE(memory.file.GetObjects().capacity(), 2u);
    EXPECT_LE(memory.file.GetExternals().capacity(), 1u);
  }
}

// The object limit is the file size (version 9) or the metadata start.
TEST(SerializedFileHeader, ObjectEndingAtTheLimitIsAcceptedOneByteMoreFails) {
  std::vector<uint8_t> v9 = WriterFile();
  const size_t lastSizeAt = kFirstEntryAt + kEntrySize + 8;
  EXPECT_TRUE(MemoryFile(v9).opened);
  PutLittleEndian32(v9, lastSizeAt, 9);
  EXPECT_FALSE(MemoryFile(v9).opened);

  TestFileLayout layout = Version8Layout();
  EXPECT_TRUE(MemoryFile(BuildTestFile(layout)).opened);
  layout.objects[0].byteSize = 9;  // reaches the endianness byte of the metadata
  EXPECT_FALSE(MemoryFile(BuildTestFile(layout)).opened);
}

TEST(SerializedFileHeader, BaseOffsetInsideTheContainer) {
  std::vector<uint8_t> container(100, 0xEE);
  const std::vector<uint8_t> file = WriterFile();
  container.insert(container.end(), file.begin(), file.end());
  MemoryFile memory(container, 0, 100);
  ASSERT_TRUE(memory.opened) << memory.file.GetOpenFailure();
  EXPECT_EQ(memory.file.GetObjects()[1].pathID, 7);
  container.push_back(0);  // the container must end where the file ends
  EXPECT_FALSE(MemoryFile(container, 0, 100).opened);
}

// The version string is compared only when there are objects, and not at all
// for hidden files; before version 7 no string is stored.
TEST(SerializedFileHeader, EngineVersionCheck) {
  EnsureSerializeTestClassesRegistered();
  const std::string expected =
      "Invalid serialized file version. File: \"none\". Expected version: 3.4.1f5. Actual version: ";
  TestFileLayout other = Version8Layout();
  other.version = 9;
  other.objects[0].byteStart = 0;
  other.engineVersion = "3.4.0f1";
  {
    ConsoleCapture capture;
    EXPECT_FALSE(MemoryFile(BuildTestFile(other)).opened);
    EXPECT_EQ(capture.Count(expected + "3.4.0f1."), 1) << capture.Text();
  }
  {
    ConsoleCapture capture;
    EXPECT_TRUE(MemoryFile(BuildTestFile(other), kSerializedFileHidden).opened);
    EXPECT_EQ(capture.Text(), "");
  }
  TestFileLayout empty = other;
  empty.objects.clear();
  empty.objectData.clear();
  EXPECT_TRUE(MemoryFile(BuildTestFile(empty)).opened);

  TestFileLayout v6 = Version8Layout();
  v6.version = 6;
  {
    ConsoleCapture capture;
    EXPECT_FALSE(MemoryFile(BuildTestFile(v6)).opened);
    EXPECT_EQ(capture.Count(expected + "."), 1) << capture.Text();
  }
  EXPECT_TRUE(MemoryFile(BuildTestFile(v6), kSerializedFileHidden).opened);
}

TEST(SerializedFileHeader, BuildTargetAndTypeTreeCount) {
  EnsureSerializeTestClassesRegistered();
  TestFileLayout layout = Version8Layout();
  layout.buildTarget = 2;
  {
    ConsoleCapture capture;
    MemoryFile memory(BuildTestFile(layout));
    EXPECT_FALSE(memory.opened);
    EXPECT_EQ(memory.file.GetBuildTarget(), 2);
    EXPECT_EQ(capture.Count("The file can not be loaded because it was created for another build target that is not "
                            "compatible with this platform.\nPlease make sure to build asset bundles using the build "
                            "target platform that it is used by.\nFile's Build target is: 2\n"),
              1)
        << capture.Text();
  }
  // Type trees are announced but never stored: reported, ignored, and the
  // version check (which needs a count of 0) is skipped.
  layout.buildTarget = 9;
  layout.typeTreeCount = 3;
  layout.engineVersion = "9.9.9";
  ConsoleCapture capture;
  EXPECT_TRUE(MemoryFile(BuildTestFile(layout)).opened);
  EXPECT_EQ(capture.Count("Serialized file contains typetree's but the target can't use them. Will ignore typetrees."),
            1);
  EXPECT_EQ(capture.Count("Invalid serialized file version"), 0);
}

// Externals and the trailing string of every version; big-endian metadata
// and 8-byte path ids (of which only the low half is kept).
TEST(SerializedFileHeader, MetadataOfEveryVersion) {
  for (uint32_t version : {0u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u}) {
    for (bool bigEndian : {false, true}) {
      SCOPED_TRACE("version " + std::to_string(version) + (bigEndian ? " big-endian" : ""));
      TestFileLayout layout;
      layout.version = version;
      layout.bigEndian = bigEndian;
      layout.longPathIDs = version >= 7;
      layout.objectData.assign(16, 0);
      TestFileObject object;
      object.byteStart = version == 9 ? 0 : 20;
      object.byteSize = 4;
      object.classID = 49;
      object.typeID = -5;
      object.pathID = layout.longPathIDs ? 0x100000005ll : 5;
      layout.objects.push_back(object);
      object.pathID = layout.longPathIDs ? 0x200000006ll : 6;
      object.destroyed = 1;
      layout.objects.push_back(object);
      TestFileExternal external;
      external.auxiliary = "aux";
      external.guid[0] = 0x01020304u;
      external.guid[3] = 0xA0B0C0D0u;
      external.type = 3;
      external.pathName = "sharedassets0.assets";
      layout.externals.push_back(external);
      layout.trailing = "tail";

      MemoryFile memory(BuildTestFile(layout), kSerializedFileHidden);
      ASSERT_TRUE(memory.opened) << memory.file.GetOpenFailure();
      EXPECT_EQ(memory.file.IsBigEndian(), bigEndian);
      ASSERT_EQ(memory.file.GetObjects().size(), 2u);
      const ObjectEntry& first = memory.file.GetObjects()[0];
      EXPECT_EQ(first.pathID, 5);
      EXPECT_EQ(first.byteStart, version == 9 ? int32_t(TestFileDataOffset(layout)) : 20);
      EXPECT_EQ(first.byteSize, 4);
      EXPECT_EQ(first.typeID, -5);
      EXPECT_EQ(first.classID, 49);
      EXPECT_TRUE(memory.file.IsObjectAvailable(5));
      EXPECT_FALSE(memory.file.IsObjectAvailable(6));
      ASSERT_EQ(memory.file.GetExternals().size(), 1u);
      const FileIdentifier& read = memory.file.GetExternals()[0];
      EXPECT_EQ(read.pathName, "sharedassets0.assets");
      EXPECT_EQ(read.auxiliary, version >= 6 ? "aux" : "");
      EXPECT_EQ(read.type, version >= 5 ? 3 : 0);
      EXPECT_EQ(read.guid.data[0], version >= 5 ? 0x01020304u : 0u);
      EXPECT_EQ(read.guid.data[3], version >= 5 ? 0xA0B0C0D0u : 0u);
      EXPECT_EQ(memory.file.GetTrailingString(), version >= 5 ? "tail" : "");
    }
  }
}

TEST(SerializedFileHeader, LongPathIDsWhoseLowHalvesAgreeCollide) {
  TestFileLayout layout;
  layout.longPathIDs = true;
  layout.objectData.assign(8, 0);
  TestFileObject object;
  object.byteSize = 4;
  object.classID = 49;
  object.pathID = 0x100000009ll;
  layout.objects.push_back(object);
  object.pathID = 0x700000009ll;
  object.byteStart = 4;
  layout.objects.push_back(object);
  MemoryFile memory(BuildTestFile(layout));
  ASSERT_TRUE(memory.opened) << memory.file.GetOpenFailure();
  EXPECT_EQ(memory.file.GetObjects()[0].pathID, 9);
  EXPECT_EQ(memory.file.GetObjects()[1].pathID, 9);
}

// The exact bytes of the smallest files the tool writer produces.
TEST(SerializedFileHeader, WriterGoldenBytes) {
  SerializedFileWriter writer;
  writer.AddObject(2, 49, 49, {0xAA, 0xBB, 0xCC});
  writer.AddObject(1, 1, 1, {0x01, 0x02, 0x03, 0x04, 0x05});
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(writer.Write(bytes));
  const std::vector<uint8_t> expected = {
      // header: metadata size 69, file size 107, version 9, data offset 96, little-endian
      0, 0, 0, 69, 0, 0, 0, 107, 0, 0, 0, 9, 0, 0, 0, 96, 0, 0, 0, 0,
      // "3.4.1f5", build target 9, no type trees, 4-byte path ids, 2 objects
      '3', '.', '4', '.', '1', 'f', '5', 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0,
      // path id 1 at 0, 5 bytes, type 1, class 1, not destroyed
      1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
      // path id 2 at 8 (objects start at multiples of 8), 3 bytes, type 49, class 49
      2, 0, 0, 0, 8, 0, 0, 0, 3, 0, 0, 0, 49, 0, 0, 0, 49, 0, 0, 0,
      // no externals, empty trailing string, padding to the data offset 96
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      // objects
      1, 2, 3, 4, 5, 0, 0, 0, 0xAA, 0xBB, 0xCC};
  EXPECT_EQ(HexDump(bytes), HexDump(expected));
  EXPECT_FALSE(writer.AddObject(1, 49, 49, {}));  // path id collision
}
