// Reading objects out of serialized files: creation, repeated reads into
// one object, absent and destroyed entries, layout mismatches, hidden
// files and files that start partway into memory blocks.
#include <gtest/gtest.h>

#include <fstream>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Serialize/SerializeTestClasses.h"
#include "Tests/Serialize/SerializeTestEnvironment.h"
#include "Tests/Serialize/SerializedFileTestFiles.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

// Builds the stored bytes of one TextAsset with the given name, script and path name
// "Assets/<name>.txt", written with kReadWriteFromSerializedFile so they match what a file read
// transfers back. The temporary object is destroyed before returning, so only the bytes outlive
// the call.
std::vector<uint8_t> TextAssetBytes(const std::string& name, const std::string& script) {
  TextAsset* asset = NewTestObject<TextAsset>();
  asset->SetName(name.c_str());
  asset->SetScriptUnchecked(script);
  asset->SetPathName("Assets/" + name + ".txt");
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*asset, &bytes, kReadWriteFromSerializedFile);
  DestroySingleObject(asset);
  return bytes;
}

// Writes the file to a temporary path and returns that path even when writing fails. A failure is
// recorded with the writer's error text, and the later Open on that path then fails too.
std::string WriteTestFile(const std::string& name, const SerializedFileWriter& writer) {
  const std::string path = TestTemporaryPath(name);
  std::string error;
  EXPECT_TRUE(writer.WriteToFile(path, &error)) << error;
  return path;
}

// Each test opens one file into m_File. SetUp registers the classes first, because the reader can
// only produce TextAsset objects once their class is known.
class SerializedFileReadTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureSerializeTestClassesRegistered(); }

  // Small blocks so that objects straddle cache blocks.
  bool Open(const std::string& path, uint32_t options = 0) {
    return m_File.InitializeFromFile(path, ResourceImageGroup(), 64, 2, options);
  }

  // ReadObject stores into the object pointer it fills or creates, and this helper returns that
  // pointer. With into left null, the result is the newly created object, or null when nothing
  // could be read. With an existing object passed in, that same object is filled and returned.
  Object* Read(int pathID, Object* into = nullptr, bool* changed = nullptr) {
    m_File.ReadObject(pathID, 0, kCreateObjectDefault, true, changed, into);
    return into;
  }

  // The file under test, opened by Open and read by Read; it lives for one test.
  SerializedFile m_File;
};

// Counts the live TextAsset objects, which shows whether a read created a new object or reused an
// existing one.
int CountTextAssets() { return Object::FindObjectsOfClass(ClassID(TextAsset), nullptr); }

}  // namespace

TEST_F(SerializedFileReadTest, CreatesAndFillsObjectsAcrossCacheBlocks) {
  SerializedFileWriter writer;
  writer.AddObject(1, ClassID(TextAsset), ClassID(TextAsset), TextAssetBytes("first", std::string(150, 'x')));
  writer.AddObject(2, ClassID(TextAsset), ClassID(TextAsset), TextAssetBytes("second", "short"));
  ASSERT_TRUE(Open(WriteTestFile("read.assets", writer))) << m_File.GetOpenFailure();

  ConsoleCapture capture;
  // Reading path id 2 before 1 makes the reader go back in the table, and the 150-character script
  // crosses the small cache blocks.
  for (int pathID : {2, 1}) {
    // Starts as true, so the check below proves that ReadObject writes false into it.
    bool changed = true;
    Object* object = Read(pathID, nullptr, &changed);
    ASSERT_NE(object, nullptr);
    TextAsset* asset = dynamic_korvo_cast<TextAsset>(object);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(std::string(asset->GetName()), pathID == 1 ? "first" : "second");
    EXPECT_EQ(asset->GetScript(), pathID == 1 ? std::string(150, 'x') : "short");
    // Objects read from a file are persistent; an ordinary file leaves the hide flags at 0, unlike
    // the hidden file further down.
    EXPECT_TRUE(asset->IsPersistent());
    EXPECT_EQ(asset->GetHideFlags(), 0);
    EXPECT_FALSE(changed);
    DestroySingleObject(object);
  }
  EXPECT_EQ(capture.Text(), "");
}

TEST_F(SerializedFileReadTest, ReadingTwiceIntoTheSameObjectOverwritesItsFields) {
  SerializedFileWriter writer;
  writer.AddObject(4, ClassID(TextAsset), ClassID(TextAsset), TextAssetBytes("stored", "stored text"));
  ASSERT_TRUE(Open(WriteTestFile("twice.assets", writer)));
  Object* object = Read(4);
  ASSERT_NE(object, nullptr);
  TextAsset* asset = static_cast<TextAsset*>(object);
  asset->SetName("changed");
  asset->SetScriptUnchecked("changed text");
  const int before = CountTextAssets();

  // Passing the existing object makes the read overwrite its edited name and script with the
  // stored values, and the unchanged count proves no second TextAsset was created.
  Object* again = Read(4, object);
  EXPECT_EQ(again, object);
  EXPECT_EQ(CountTextAssets(), before);
  EXPECT_EQ(std::string(asset->GetName()), "stored");
  EXPECT_EQ(asset->GetScript(), "stored text");
  DestroySingleObject(object);
}

TEST_F(SerializedFileReadTest, AbsentDestroyedAndUnproducibleEntries) {
  SerializedFileWriter writer;
  writer.AddObject(2, ClassID(TextAsset), ClassID(TextAsset), TextAssetBytes("a", "b"));
  // Class 999 has no factory. The writer still accepts the entry and the file still opens, but
  // reading it reports the failure to produce the class.
  writer.AddObject(5, 999, 999, std::vector<uint8_t>(4, 0));
  ASSERT_TRUE(Open(WriteTestFile("absent.assets", writer)));

  ConsoleCapture capture;
  // An id with no table entry yields null without any console output.
  EXPECT_EQ(Read(3), nullptr);
  EXPECT_FALSE(m_File.IsObjectAvailable(3));
  EXPECT_EQ(capture.Text(), "");

  std::vector<int> listed;
  m_File.ListObjectPathIDs(listed);
  EXPECT_EQ(listed, std::vector<int>{2});  // class 999 has no factory

  EXPECT_EQ(Read(5), nullptr);
  EXPECT_EQ(capture.Count("Could not produce class with ID 999"), 1) << capture.Text();

  // Marking an absent id returns false, yet it still adds a destroyed entry and marks the file
  // modified. The table grows from ids 2 and 5 to 2, 3, 5, with 3 at index 1, and the highest id
  // stays 5.
  EXPECT_FALSE(m_File.MarkObjectDestroyed(3));
  EXPECT_TRUE(m_File.IsModified());
  EXPECT_EQ(m_File.GetObjects().size(), 3u);
  EXPECT_FALSE(m_File.IsObjectAvailable(3));
  EXPECT_EQ(m_File.GetObjects()[1].pathID, 3);  // inserted at its sorted place
  EXPECT_EQ(m_File.GetHighestPathID(), 5);

  // For an id that is present the result is true, and afterwards the object is neither available,
  // readable nor listed.
  EXPECT_TRUE(m_File.MarkObjectDestroyed(2));
  EXPECT_FALSE(m_File.IsObjectAvailable(2));
  EXPECT_EQ(Read(2), nullptr);
  listed.clear();
  m_File.ListObjectPathIDs(listed);
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(m_File.GetObjectClassID(5), 999);
  // Id 4 was never in the table, so the class lookup gives -1.
  EXPECT_EQ(m_File.GetObjectClassID(4), -1);
}

// The object's byte size in the table must be what its transfer reads.
TEST_F(SerializedFileReadTest, LayoutMismatchIsReportedAndTheObjectKept) {
  // longer keeps the transfer's N stored bytes but claims N + 4 in the table, so the read reports
  // "Read N bytes but expected N+4". shorter cuts the last 4 bytes, so the transfer reads past the
  // object's end.
  std::vector<uint8_t> longer = TextAssetBytes("name", "text");
  const int stored = static_cast<int>(longer.size());
  longer.resize(longer.size() + 4, 0);
  std::vector<uint8_t> shorter = TextAssetBytes("name", "text");
  shorter.resize(shorter.size() - 4);

  SerializedFileWriter writer;
  writer.AddObject(1, ClassID(TextAsset), ClassID(TextAsset), longer);
  writer.AddObject(2, ClassID(TextAsset), ClassID(TextAsset), shorter);
  // The same oversized bytes stored under class 114, which produces its own mismatch message.
  writer.AddObject(3, 114, 114, longer);
  ASSERT_TRUE(Open(WriteTestFile("mismatch.assets", writer)));

  {
    ConsoleCapture capture;
    Object* object = Read(1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<TextAsset*>(object)->GetScript(), "text");
    EXPECT_EQ(capture.Count("Mismatched serialization in the builtin class 'TextAsset'. (Read " +
                            std::to_string(stored) + " bytes but expected " + std::to_string(stored + 4) +
                            " bytes)"),
              1)
        << capture.Text();
    DestroySingleObject(object);
  }
  {
    // A read past the object's end: the corruption report, zeros, and the mismatch.
    ConsoleCapture capture;
    Object* object = Read(2);
    ASSERT_NE(object, nullptr);
    // The script is read before the cut-off tail, so it survives, while the path name at the end
    // comes back empty.
    EXPECT_EQ(static_cast<TextAsset*>(object)->GetScript(), "text");
    EXPECT_EQ(static_cast<TextAsset*>(object)->GetPathName(), "");
    EXPECT_GE(capture.Count("is corrupted! Remove it and launch korvo again!\n[Position out of bounds!]"), 1);
    EXPECT_EQ(capture.Count("Mismatched serialization in the builtin class 'TextAsset'."), 1) << capture.Text();
    DestroySingleObject(object);
  }
  {
    // Class 114 entries (script behaviours) have a message of their own.
    ConsoleCapture capture;
    // Reading into a TextAsset made here means the reader fills this object instead of producing
    // one for class 114.
    Object* object = NewTestObject<TextAsset>();
    Read(3, object);
    EXPECT_EQ(capture.Count("A script behaviour has a different serialization layout when loading. (Read " +
                            std::to_string(stored) + " bytes but expected " + std::to_string(stored + 4) +
                            " bytes)\nDid you #ifdef KORVO_EDITOR a section of your serialized properties in any "
                            "of your scripts?"),
              1)
        << capture.Text();
    DestroySingleObject(object);
  }
}

TEST_F(SerializedFileReadTest, HiddenFilesHideEveryObjectRead) {
  SerializedFileWriter writer;
  writer.AddObject(1, ClassID(TextAsset), ClassID(TextAsset), TextAssetBytes("builtin", "x"));
  ASSERT_TRUE(Open(WriteTestFile("hidden.assets", writer), kSerializedFileHidden));
  Object* object = Read(1);
  ASSERT_NE(object, nullptr);
  // A file opened with kSerializedFileHidden gives each object it reads the hide flags 15 instead
  // of 0.
  EXPECT_EQ(object->GetHideFlags(), 15);
  DestroySingleObject(object);
}

// Only little-endian object data is ever filled in.
TEST_F(SerializedFileReadTest, BigEndianObjectsKeepTheirConstructedState) {
  TestFileLayout layout;
  layout.bigEndian = true;
  layout.objectData = TextAssetBytes("name", "text");
  TestFileObject entry;
  entry.pathID = 1;
  // The table's size matches the little-endian bytes exactly; only the file's big-endian flag
  // differs.
  entry.byteSize = static_cast<uint32_t>(layout.objectData.size());
  entry.classID = ClassID(TextAsset);
  layout.objects.push_back(entry);
  MemoryFile memory(BuildTestFile(layout));
  ASSERT_TRUE(memory.opened) << memory.file.GetOpenFailure();
  ConsoleCapture capture;
  Object* object = nullptr;
  // The object is created, but its fields stay as constructed: an empty name and script, with no
  // console check on the outcome.
  memory.file.ReadObject(1, 0, kCreateObjectDefault, false, nullptr, object);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(std::string(object->GetName()), "");
  EXPECT_EQ(static_cast<TextAsset*>(object)->GetScript(), "");
  DestroySingleObject(object);
}

// A downloaded container holds its files back to back after a directory, so
// a file may start at any byte, also just before a block boundary. The
// writer padded relative to the file's own start; reading must too.
TEST_F(SerializedFileReadTest, FileStartingAtAnyOffsetInMemoryBlocksReadsBack) {
  SerializedFileWriter writer;
  writer.AddObject(1, ClassID(TextAsset), ClassID(TextAsset), TextAssetBytes("first", "abc"));
  writer.AddObject(2, ClassID(TextAsset), ClassID(TextAsset), TextAssetBytes("second", std::string(300, 'y')));
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(writer.Write(file, &error)) << error;

  // This offset puts the file's middle just before a block boundary. For a block size B and a
  // 600-byte file, the offset is B - 301, so file byte 300 lands at B - 1 and byte 301 starts the
  // next block.
  const size_t nearBoundary = MemoryCacherReadBlocks::kBlockSize - file.size() / 2 - 1;
  // Offsets 1, 2, 3 and 23 put the file's start off 4-byte alignment. This checks that padding is
  // measured from the file's start, not from the container's.
  for (size_t offset : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(23), nearBoundary}) {
    SCOPED_TRACE(offset);
    std::vector<uint8_t> container(offset, 0xEE);
    container.insert(container.end(), file.begin(), file.end());
    // The third argument is the file's start inside the container, as in the base-offset header
    // test.
    MemoryFile memory(container, 0, offset);
    ASSERT_TRUE(memory.opened) << memory.file.GetOpenFailure();
    ConsoleCapture capture;
    for (int pathID : {1, 2}) {
      Object* object = nullptr;
      memory.file.ReadObject(pathID, 0, kCreateObjectDefault, false, nullptr, object);
      TextAsset* asset = dynamic_korvo_cast<TextAsset>(object);
      ASSERT_NE(asset, nullptr);
      EXPECT_EQ(std::string(asset->GetName()), pathID == 1 ? "first" : "second");
      EXPECT_EQ(asset->GetScript(), pathID == 1 ? "abc" : std::string(300, 'y'));
      DestroySingleObject(object);
    }
    EXPECT_EQ(capture.Text(), "");
  }
}

TEST_F(SerializedFileReadTest, MissingFileFailsToOpen) {
  // No such file exists at this path, so opening returns false.
  EXPECT_FALSE(Open(TestTemporaryPath("no-such-file.assets")));
}

// Reading follows the table from the entry read last when it can; reads out
// of order, repeated reads and an entry inserted by marking an absent id
// destroyed must still find each object by its path id.
TEST_F(SerializedFileReadTest, ObjectsAreFoundInAnyReadingOrder) {
  SerializedFileWriter writer;
  for (int pathID : {1, 2, 4, 6, 9})
    writer.AddObject(pathID, ClassID(TextAsset), ClassID(TextAsset),
                     TextAssetBytes("object" + std::to_string(pathID), "text"));
  ASSERT_TRUE(Open(WriteTestFile("order.assets", writer)));
  // The reads step forward and back, repeat an id and jump across the table. Before the first read
  // of 6, id 3 is marked destroyed, which inserts an entry between 2 and 4 and shifts the indices
  // of 4, 6 and 9. The following reads of 4, 6 and 9 must still find their objects, and the final
  // read of the destroyed id 3 must give null.
  const struct {
    int pathID;
    bool markThreeDestroyedFirst;
  } reads[] = {{1, false}, {2, false}, {4, false}, {4, false}, {2, false}, {9, false},
               {1, false}, {6, true},  {4, false}, {6, false}, {9, false}, {3, false}};
  ConsoleCapture capture;
  for (const auto& read : reads) {
    if (read.markThreeDestroyedFirst) {
      EXPECT_FALSE(m_File.MarkObjectDestroyed(3));
    }
    Object* object = Read(read.pathID);
    if (read.pathID == 3) {
      EXPECT_EQ(object, nullptr);
      continue;
    }
    ASSERT_NE(object, nullptr) << read.pathID;
    EXPECT_EQ(std::string(object->GetName()), "object" + std::to_string(read.pathID));
    DestroySingleObject(object);
  }
  EXPECT_EQ(capture.Text(), "");
}
