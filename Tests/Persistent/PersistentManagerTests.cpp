// The persistent manager: instance ids (and the remapper behind them), path
// names, the external file-id table, loading on demand, unloading and
// reloading, and the refusal of external paths that lead out of the data
// folder in downloaded files.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Persistent/PersistentTestEnvironment.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

// The bytes are made by serializing a real TextAsset with the flags used for serialized files, so
// they match what the loader reads. The temporary object has a run-time id and is destroyed before
// returning.
std::vector<uint8_t> TextAssetBytes(const std::string& name, const std::string& script) {
  TextAsset* asset = static_cast<TextAsset*>(Object::CreateInstance(ClassID(TextAsset)));
  asset->SetName(name.c_str());
  asset->SetScriptUnchecked(script);
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*asset, &bytes, kReadWriteFromSerializedFile);
  DestroySingleObject(asset);
  return bytes;
}

SerializedFileWriterExternal External(const std::string& path) {
  SerializedFileWriterExternal external;
  external.pathName = path;
  return external;
}

class PersistentManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsurePersistentTestClassesRegistered();
    m_Manager.reset(new PathNamePersistentManager(2));
  }
  void TearDown() override {
    DeleteAllObjects();
    m_Manager.reset();
  }

  // This is EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions that
  // return void.
  std::string Write(const std::string& name, const SerializedFileWriter& writer) {
    const std::string path = TestTemporaryPath(name);
    std::string error;
    EXPECT_TRUE(writer.WriteToFile(path, &error)) << error;
    return path;
  }

  // InstanceIDToObject reads the object from its file if it is not in memory. The result is null
  // if nothing is found or the object is not a link object.
  PersistentLinkObject* Link(int instanceID) {
    return dynamic_korvo_cast<PersistentLinkObject>(InstanceIDToObject(instanceID));
  }

  std::unique_ptr<PathNamePersistentManager> m_Manager;
};

}  // namespace

TEST_F(PersistentManagerTest, HandsOutInstanceIDsInOrderAndAdvancesPastTheStartupRange) {
  EXPECT_EQ(GetPersistentManager(), m_Manager.get());
  // Ids go up in steps of 2 in order of first request: ("a",1) gets 2, ("a",7) gets 4, and ("b",1)
  // gets 6. The spelling "A" reaches the same pair, so it gets 2 again.
  EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndPathID("a", 1), 2);
  EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndPathID("a", 7), 4);
  EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndPathID("A", 1), 2);
  EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndPathID("b", 1), 6);
  EXPECT_EQ(m_Manager->InstanceIDToPathName(6), "b");
  // Id 8 was never handed out, so it has no path name.
  EXPECT_EQ(m_Manager->InstanceIDToPathName(8), "");
  m_Manager->AdvanceInstanceIDCounters();
  // After AdvanceInstanceIDCounters, the next file id is 10002, and a new run-time object gets an
  // id below -10000.
  EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndPathID("b", 2), 10002);
  Object* runtime = Object::CreateInstance(ClassID(TextAsset));
  EXPECT_LT(runtime->GetInstanceID(), -10000);
  DestroySingleObject(runtime);
  // Ids are never reused, not even after their pair is forgotten.
  m_Manager->MakeObjectUnpersistent(10002, 0);
  EXPECT_EQ(m_Manager->InstanceIDToPathName(10002), "");
  // The forgotten id 10002 is not handed out again: the pair gets the next id, 10004.
  EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndPathID("b", 2), 10004);
}

TEST_F(PersistentManagerTest, PathNamesFoldOnlyAsciiLettersAndKeepTheFirstSpelling) {
  // With false, an unknown name is only looked up, not inserted, so "Never" gives -1 both before
  // and after other names are added.
  EXPECT_EQ(m_Manager->InsertPathNameInternal("Never", false), -1);
  EXPECT_EQ(m_Manager->InsertPathName("Data/Level", true), 0);
  // Case-folded, this is the same path, so it gets index 0 again, and FileIndexToPathName still
  // returns the spelling inserted first.
  EXPECT_EQ(m_Manager->InsertPathName("data/LEVEL", true), 0);
  EXPECT_EQ(m_Manager->InsertPathName("Other", true), 1);
  EXPECT_EQ(m_Manager->InsertPathNameInternal("Never", false), -1);
  EXPECT_EQ(m_Manager->FileIndexToPathName(0), "Data/Level");
  // "\xC3\x89" is E with acute accent, "\xC3\xA9" its lower case: not folded.
  EXPECT_EQ(m_Manager->InsertPathName("\xC3\x89t\xC3\xA9", true), 2);
  EXPECT_EQ(m_Manager->InsertPathName("\xC3\xA9t\xC3\xA9", true), 3);
  const FileIdentifier identifier = m_Manager->FileIndexToFileIdentifier(1);
  EXPECT_EQ(identifier.pathName, "Other");
  EXPECT_EQ(identifier.type, 0);
  EXPECT_TRUE(identifier.auxiliary.empty());
}

TEST_F(PersistentManagerTest, PathRemapsCompareWithoutCaseAndKeepTheFirstTarget) {
  m_Manager->SetPathRemap("Library/Korvo Default Resources", "/bundle/first");
  // The second remap differs from the first only in case, so it does not replace the first target.
  m_Manager->SetPathRemap("library/korvo default resources", "/bundle/second");
  EXPECT_EQ(m_Manager->RemapToAbsolutePath("LIBRARY/korvo default resources"), "/bundle/first");
  // An empty target removes the remap. The path then resolves like any other relative path,
  // through MakeAbsolutePath.
  m_Manager->SetPathRemap("library/KORVO default resources", "");
  // An absolute path is returned unchanged.
  EXPECT_EQ(m_Manager->RemapToAbsolutePath("/abs/file"), "/abs/file");
  EXPECT_EQ(m_Manager->RemapToAbsolutePath("Library/korvo default resources"),
            MakeAbsolutePath("Library/korvo default resources"));
}

TEST_F(PersistentManagerTest, TranslatesReferencesThroughTheExternalTable) {
  SerializedFileWriter writer;
  writer.AddExternal(External(TestTemporaryPath("other.assets")));
  writer.AddExternal(External(TestTemporaryPath("OTHER.assets")));  // same file, other spelling
  writer.AddExternal(External(TestTemporaryPath("third.assets")));
  struct Case {
    int pathID;
    int fileID;
    int targetPathID;
    const char* targetFile;  // null: the reference reads as null
  };
  // File id 0 is main itself. File ids 1 and 2 both name other.assets because the two spellings
  // fold together. File id 4 lies past the three-entry table and target path id 0 is null, so both
  // read as null references.
  const Case cases[] = {
      {1, 0, 5, "main.assets"}, {2, 1, 3, "other.assets"}, {3, 2, 3, "other.assets"},
      {4, 3, 9, "third.assets"}, {5, 4, 1, nullptr},        {6, 1, 0, nullptr},
  };
  for (const Case& c : cases)
    ASSERT_TRUE(writer.AddObject(c.pathID, CLASS_PersistentLinkObject, CLASS_PersistentLinkObject,
                                 LinkObjectBytes("link", c.fileID, c.targetPathID, c.pathID)));
  const std::string main = Write("main.assets", writer);

  for (const Case& c : cases) {
    PersistentLinkObject* link = Link(m_Manager->GetInstanceIDFromPathAndPathID(main, c.pathID));
    ASSERT_NE(link, nullptr) << c.pathID;
    EXPECT_EQ(link->m_Value, c.pathID);
    // This is the PostLoad mode of a plain load on the main thread, unlike the loading-thread mode
    // in the level tests.
    EXPECT_EQ(link->lastPostLoadMode, 1);
    EXPECT_TRUE(link->IsPersistent());
    // Expected ids come from the same path-and-path-id mapping, so they match without opening any
    // target file.
    const int expected =
        c.targetFile ? m_Manager->GetInstanceIDFromPathAndPathID(TestTemporaryPath(c.targetFile), c.targetPathID) : 0;
    EXPECT_EQ(link->m_Target.GetInstanceID(), expected) << "object " << c.pathID;
  }
  // The referenced files were named, never opened.
  EXPECT_FALSE(m_Manager->IsStreamLoaded(TestTemporaryPath("other.assets")));
  EXPECT_TRUE(m_Manager->IsStreamLoaded(main));
  // Index 2 is consistent with main taking index 0 on its first lookup, the two spellings of
  // other.assets sharing index 1, and third.assets coming next.
  EXPECT_EQ(m_Manager->InsertPathNameInternal(TestTemporaryPath("third.assets"), false), 2);
}

TEST_F(PersistentManagerTest, RefersToOtherFilesThroughTheLaterDuplicateAndAppendsUnknownFiles) {
  SerializedFileWriter writer;
  writer.AddExternal(External(TestTemporaryPath("other.assets")));
  writer.AddExternal(External(TestTemporaryPath("OTHER.assets")));  // same file: the later file id wins
  writer.AddExternal(External(TestTemporaryPath("third.assets")));
  struct Case {
    int pathID;
    int probedID;
    int fileID;
    int targetPathID;
  };
  const std::string main = TestTemporaryPath("probe.assets");
  // Ids are taken before main is written, so each probe can store one as its value and write it
  // back as a reference.
  const int inOther = m_Manager->GetInstanceIDFromPathAndPathID(TestTemporaryPath("other.assets"), 3);
  const int inThird = m_Manager->GetInstanceIDFromPathAndPathID(TestTemporaryPath("third.assets"), 9);
  const int inItself = m_Manager->GetInstanceIDFromPathAndPathID(main, 5);
  const int inFourth = m_Manager->GetInstanceIDFromPathAndPathID(TestTemporaryPath("fourth.assets"), 8);
  // For other.assets the later duplicate, file id 2, is chosen. main itself is file id 0. The
  // never-listed fourth.assets gets file id 4. Both 0 and the run-time id -20 give (0, 0) and read
  // back as 0.
  const Case cases[] = {
      {1, inOther, 2, 3}, {2, inThird, 3, 9}, {3, inItself, 0, 5}, {4, inFourth, 4, 8}, {5, 0, 0, 0}, {6, -20, 0, 0},
  };
  for (const Case& c : cases)
    ASSERT_TRUE(writer.AddObject(c.pathID, CLASS_PersistentProbeObject, CLASS_PersistentProbeObject,
                                 LinkObjectBytes("probe", 0, 0, c.probedID)));
  std::string error;
  ASSERT_TRUE(writer.WriteToFile(main, &error)) << error;

  for (const Case& c : cases) {
    PersistentProbeObject* probe = dynamic_korvo_cast<PersistentProbeObject>(
        InstanceIDToObject(m_Manager->GetInstanceIDFromPathAndPathID(main, c.pathID)));
    ASSERT_NE(probe, nullptr) << c.pathID;
    EXPECT_EQ(probe->probedFileID, c.fileID) << "object " << c.pathID;
    EXPECT_EQ(probe->probedPathID, c.targetPathID) << "object " << c.pathID;
    // The reference written out must read back as the same instance id, except where there was no
    // file to point to.
    EXPECT_EQ(probe->readBackInstanceID, c.targetPathID ? c.probedID : 0) << "object " << c.pathID;
  }
  // The unknown file joined the external table as its fourth entry.
  SerializedFile* file = m_Manager->GetSerializedFile(main);
  ASSERT_NE(file, nullptr);
  // Three written entries plus the appended fourth.assets.
  ASSERT_EQ(file->GetExternals().size(), 4u);
  EXPECT_EQ(file->GetExternals()[3].pathName, TestTemporaryPath("fourth.assets"));
}

TEST_F(PersistentManagerTest, LoadsReferencedObjectsOnDemandAndKeepsTheirIdsAcrossUnload) {
  SerializedFileWriter writer;
  ASSERT_TRUE(writer.AddObject(1, CLASS_PersistentLinkObject, CLASS_PersistentLinkObject,
                               LinkObjectBytes("link", 0, 2, 11)));
  ASSERT_TRUE(writer.AddObject(2, ClassID(TextAsset), ClassID(TextAsset), TextAssetBytes("note", "hello")));
  const std::string path = Write("ondemand.assets", writer);

  const int linkID = m_Manager->GetInstanceIDFromPathAndPathID(path, 1);
  // The class id comes from the file's object table. It is -1 for a path id the file lacks or for
  // a file that does not exist.
  EXPECT_EQ(m_Manager->GetClassIDFromPathAndPathID(path, 2), ClassID(TextAsset));
  EXPECT_EQ(m_Manager->GetClassIDFromPathAndPathID(path, 3), -1);
  EXPECT_EQ(m_Manager->GetClassIDFromPathAndPathID(TestTemporaryPath("missing.assets"), 1), -1);
  EXPECT_FALSE(m_Manager->IsObjectAvailable(m_Manager->GetInstanceIDFromPathAndPathID(path, 3)));

  PersistentLinkObject* link = Link(linkID);
  ASSERT_NE(link, nullptr);
  const int noteID = link->m_Target.GetInstanceID();
  // The link holds only the target's id. The text asset stays unread until Deref loads it.
  EXPECT_EQ(IDToPointer(noteID), nullptr);
  TextAsset* note = dynamic_korvo_cast<TextAsset>(link->m_Target.Deref());
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->GetInstanceID(), noteID);
  EXPECT_EQ(note->GetScript(), "hello");

  // Unloading drops the file, not the ids; the next need reopens it.
  Object::LockObjectMap();
  Object::Delete(note);
  Object::UnlockObjectMap();
  m_Manager->UnloadStream(path);
  // Unloading a path that was never opened has no effect.
  m_Manager->UnloadStream(TestTemporaryPath("never-seen"));
  EXPECT_FALSE(m_Manager->IsStreamLoaded(path));
  TextAsset* again = dynamic_korvo_cast<TextAsset>(InstanceIDToObject(noteID));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetScript(), "hello");
  // The reopened file maps path id 2 to the same id as before the unload.
  EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndPathID(path, 2), noteID);

  // Reloading reads the stored data into the same object.
  link->m_Value = 99;
  // The object is reloaded in place, so its m_Value goes back from 99 to the stored 11 and the id
  // still maps to the same pointer.
  EXPECT_TRUE(m_Manager->ReloadFromDisk(link));
  EXPECT_EQ(link->m_Value, 11);
  EXPECT_EQ(Link(linkID), link);

  // Run-time ids never reach a file.
  EXPECT_EQ(m_Manager->ReadObject(-20), nullptr);
  ConsoleCapture capture;
  Object* runtime = Object::CreateInstance(ClassID(TextAsset));
  EXPECT_FALSE(m_Manager->ReloadFromDisk(runtime));
  EXPECT_EQ(capture.Count("Trying to reload asset from disk that is not stored on disk"), 1);
  DestroySingleObject(runtime);
}

TEST_F(PersistentManagerTest, ReadingAnObjectThatIsInMemoryReturnsItFromAnyThread) {
  SerializedFileWriter writer;
  ASSERT_TRUE(writer.AddObject(1, ClassID(TextAsset), ClassID(TextAsset), TextAssetBytes("once", "x")));
  ASSERT_TRUE(writer.AddObject(2, ClassID(TextAsset), ClassID(TextAsset), TextAssetBytes("raced", "y")));
  const std::string path = Write("once.assets", writer);

  const int id = m_Manager->GetInstanceIDFromPathAndPathID(path, 1);
  Object* first = m_Manager->ReadObject(id);
  ASSERT_NE(first, nullptr);
  static_cast<TextAsset*>(first)->SetScriptUnchecked("changed in memory");
  // A second ReadObject returns the object already in memory without rereading it, so the changed
  // script survives.
  EXPECT_EQ(m_Manager->ReadObject(id), first);
  EXPECT_EQ(IDToPointer(id), first);
  EXPECT_EQ(static_cast<TextAsset*>(first)->GetScript(), "changed in memory");

  // Readers on other threads look up and read under one lock: one object,
  // left in the thread-loaded queue until the main thread takes it.
  const int racedID = m_Manager->GetInstanceIDFromPathAndPathID(path, 2);
  Object* seen[4] = {};
  std::vector<std::thread> readers;
  // Each thread writes only its own slot of seen. The joins below make those writes visible before
  // the checks.
  for (Object*& result : seen) readers.emplace_back([&result, racedID] { result = InstanceIDToObjectThreadSafe(racedID); });
  for (std::thread& reader : readers) reader.join();
  ASSERT_NE(seen[0], nullptr);
  for (Object* result : seen) EXPECT_EQ(result, seen[0]);
  // The object read by the threads is not in the main map until the main thread's ReadObject takes
  // it from the queue.
  EXPECT_EQ(IDToPointer(racedID), nullptr);
  EXPECT_EQ(m_Manager->ReadObject(racedID), seen[0]);
  EXPECT_EQ(IDToPointer(racedID), seen[0]);
  std::vector<Object*> assets;
  Object::FindObjectsOfClass(ClassID(TextAsset), &assets);
  // Only one object exists for the raced path id, so the race did not create a duplicate.
  EXPECT_EQ(assets.size(), 2u);
}

TEST_F(PersistentManagerTest, DestroyingAPersistentObjectMarksItDestroyedInItsFile) {
  SerializedFileWriter writer;
  ASSERT_TRUE(writer.AddObject(4, ClassID(TextAsset), ClassID(TextAsset), TextAssetBytes("gone", "x")));
  const std::string path = Write("destroy.assets", writer);
  const int id = m_Manager->GetInstanceIDFromPathAndPathID(path, 4);
  EXPECT_TRUE(m_Manager->IsObjectAvailable(id));
  Object* object = InstanceIDToObject(id);
  ASSERT_NE(object, nullptr);
  DestroySingleObject(object);
  // The destroyed object's pair is forgotten, and its file entry now reports class -1.
  EXPECT_EQ(m_Manager->InstanceIDToPathName(id), "");
  EXPECT_EQ(m_Manager->GetClassIDFromPathAndPathID(path, 4), -1);
  // A fresh lookup gives a new id, but nothing is read for it.
  EXPECT_EQ(InstanceIDToObject(m_Manager->GetInstanceIDFromPathAndPathID(path, 4)), nullptr);
}

TEST_F(PersistentManagerTest, ReloadingFromAFileThatIsGoneFailsWithItsMessage) {
  SerializedFileWriter writer;
  ASSERT_TRUE(writer.AddObject(1, ClassID(TextAsset), ClassID(TextAsset), TextAssetBytes("kept", "x")));
  const std::string path = Write("vanishing.assets", writer);
  TextAsset* asset =
      dynamic_korvo_cast<TextAsset>(InstanceIDToObject(m_Manager->GetInstanceIDFromPathAndPathID(path, 1)));
  ASSERT_NE(asset, nullptr);
  // The stream is unloaded and the file deleted, so the reload has nothing to read.
  m_Manager->UnloadStream(path);
  ASSERT_TRUE(DeleteFileOrDirectory(path));
  ConsoleCapture capture;
  EXPECT_FALSE(m_Manager->ReloadFromDisk(asset));
  EXPECT_EQ(capture.Count("Trying to reload asset but can't find object on disk\n"), 1) << capture.Text();
  EXPECT_EQ(capture.Count("(Filename: Runtime/Serialize/PersistentManager Line: 1091)"), 1) << capture.Text();
  // The failed reload leaves the object's data untouched.
  EXPECT_EQ(asset->GetScript(), "x");
}

TEST_F(PersistentManagerTest, UnloadNonDirtyStreamsKeepsMemoryFilesAndAlwaysPrints) {
  {
    ConsoleCapture capture;
    m_Manager->UnloadNonDirtyStreams();
    // The summary line is printed even when nothing is loaded.
    EXPECT_EQ(capture.Text(),
              "Unloading 0 Unused Serialized files (Serialized files now loaded: 0 / Dirty serialized files: 0)\n");
  }
  SerializedFileWriter writer;
  ASSERT_TRUE(writer.AddObject(1, ClassID(TextAsset), ClassID(TextAsset), TextAssetBytes("a", "b")));
  const std::string path = Write("disk.assets", writer);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(writer.Write(bytes));
  // The block must be at least bytes.size(), since memcpy copies the whole file into it.
  std::vector<uint8_t> block(100 * 1024);
  std::memcpy(block.data(), bytes.data(), bytes.size());
  uint8_t* blocks[] = {block.data()};
  ASSERT_NE(m_Manager->GetSerializedFile(path), nullptr);
  // This loads the copied bytes as a file kept in memory under the name "memory.assets", starting
  // at offset 0 of the first block.
  ASSERT_TRUE(m_Manager->LoadExternalStream("memory.assets", blocks, 0, bytes.size()));
  EXPECT_TRUE(m_Manager->IsStreamLoadedFromMemory("memory.assets"));
  ConsoleCapture capture;
  m_Manager->UnloadNonDirtyStreams();
  EXPECT_EQ(capture.Text(),
            "Unloading 1 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized files: 0)\n");
  EXPECT_FALSE(m_Manager->IsStreamLoaded(path));
  EXPECT_TRUE(m_Manager->IsStreamLoaded("memory.assets"));
  m_Manager->UnloadStream("memory.assets");
  EXPECT_FALSE(m_Manager->IsStreamLoadedFromMemory("memory.assets"));
}

TEST_F(PersistentManagerTest, DownloadedFilesMayNotReferenceFilesOutsideTheDataFolder) {
  SerializedFileWriter writer;
  // The relative name stays inside the data folder. The absolute path and the parent-escaping path
  // are refused when the download is loaded.
  writer.AddExternal(External("sharedassets1.assets"));
  writer.AddExternal(External("/etc/passwd"));
  writer.AddExternal(External("../../outside.assets"));
  for (int fileID = 1; fileID <= 3; ++fileID)
    ASSERT_TRUE(writer.AddObject(fileID, CLASS_PersistentLinkObject, CLASS_PersistentLinkObject,
                                 LinkObjectBytes("link", fileID, 1, fileID)));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(writer.Write(bytes));
  std::vector<uint8_t> block(100 * 1024);
  std::memcpy(block.data(), bytes.data(), bytes.size());
  uint8_t* blocks[] = {block.data()};

  ConsoleCapture capture;
  ASSERT_TRUE(m_Manager->LoadExternalStream("CAB-download", blocks, 0, bytes.size()));
  EXPECT_EQ(capture.Count("Refusing the external reference '/etc/passwd'"), 1);
  EXPECT_EQ(capture.Count("Refusing the external reference '../../outside.assets'"), 1);
  // A refused path is never added to the path name table.
  EXPECT_EQ(m_Manager->InsertPathNameInternal("/etc/passwd", false), -1);

  PersistentLinkObject* allowed = Link(m_Manager->GetInstanceIDFromPathAndPathID("CAB-download", 1));
  ASSERT_NE(allowed, nullptr);
  EXPECT_EQ(allowed->m_Target.GetInstanceID(),
            m_Manager->GetInstanceIDFromPathAndPathID("sharedassets1.assets", 1));
  for (int refused = 2; refused <= 3; ++refused) {
    PersistentLinkObject* link = Link(m_Manager->GetInstanceIDFromPathAndPathID("CAB-download", refused));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->m_Target.GetInstanceID(), 0);
  }
}

TEST_F(PersistentManagerTest, AnUnloadedDownloadIsNotReopenedFromDiskOutsideTheDataFolder) {
  // A file on disk where the download's name points, outside the data folder.
  SerializedFileWriter onDisk;
  ASSERT_TRUE(onDisk.AddObject(1, CLASS_PersistentLinkObject, CLASS_PersistentLinkObject,
                               LinkObjectBytes("local", 0, 0, 0)));
  const std::string outside = Write("outside-download.assets", onDisk);

  SerializedFileWriter download;
  ASSERT_TRUE(download.AddObject(1, CLASS_PersistentLinkObject, CLASS_PersistentLinkObject,
                                 LinkObjectBytes("downloaded", 0, 0, 0)));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(download.Write(bytes));
  std::vector<uint8_t> block(100 * 1024);
  std::memcpy(block.data(), bytes.data(), bytes.size());
  uint8_t* blocks[] = {block.data()};
  // The in-memory download is registered under a disk path outside the data folder, where a
  // different file really exists.
  ASSERT_TRUE(m_Manager->LoadExternalStream(outside, blocks, 0, bytes.size()));
  const int id = m_Manager->GetInstanceIDFromPathAndPathID(outside, 1);
  ASSERT_NE(Link(id), nullptr);
  // The stream is unloaded and the object deleted, so the next lookup would have to open the file
  // again.
  m_Manager->UnloadStream(outside);
  Object::LockObjectMap();
  Object::Delete(Link(id));
  Object::UnlockObjectMap();

  ConsoleCapture capture;
  // The lookup does not open the disk file of the same name. It prints the refusal and returns
  // null.
  EXPECT_EQ(Link(id), nullptr);
  EXPECT_EQ(capture.Count("Refusing to open the downloaded file '" + outside + "' from disk"), 1);
  EXPECT_FALSE(m_Manager->IsStreamLoaded(outside));
}

TEST_F(PersistentManagerTest, TheBundlesOwnFilesAreTrustedWithAnyPath) {
  SerializedFileWriter writer;
  // This file is written to disk by the test rather than downloaded, so its external path with
  // ".." is accepted.
  writer.AddExternal(External(TestTemporaryPath("../elsewhere.assets")));
  ASSERT_TRUE(writer.AddObject(1, CLASS_PersistentLinkObject, CLASS_PersistentLinkObject,
                               LinkObjectBytes("link", 1, 3, 0)));
  const std::string path = Write("trusted.assets", writer);
  PersistentLinkObject* link = Link(m_Manager->GetInstanceIDFromPathAndPathID(path, 1));
  ASSERT_NE(link, nullptr);
  // The target resolves to the same id as a direct lookup of that outside path.
  EXPECT_EQ(link->m_Target.GetInstanceID(),
            m_Manager->GetInstanceIDFromPathAndPathID(TestTemporaryPath("../elsewhere.assets"), 3));
}

TEST(RemapperTest, IdentifiersMetInAnyOrderKeepOneIdEachBothWays) {
  // A file read in table order meets its identifiers ascending; references
  // and other files come in between, before, after and again.
  const SerializedObjectIdentifier order[] = {{0, 5}, {0, 9}, {0, 9}, {0, 3}, {1, 1}, {0, 7}, {0, 3},
                                              {0, 10}, {1, 1}, {0, 4}, {2, -3}, {0, 11}, {0, 5}};
  Remapper remapper;
  std::map<SerializedObjectIdentifier, int> expected;
  int highest = 0;
  for (const SerializedObjectIdentifier& identifier : order) {
    // A new identifier gets the last id plus 2, and a repeat keeps its first id. So (0,5)→2,
    // (0,9)→4, (0,9)→4, (0,3)→6, (1,1)→8, (0,7)→10.
    auto inserted = expected.emplace(identifier, highest + 2);
    if (inserted.second) highest += 2;
    EXPECT_EQ(remapper.GetOrCreateInstanceID(identifier), inserted.first->second)
        << identifier.fileIndex << ":" << identifier.localIdentifierInFile;
  }
  // The nine distinct identifiers give a highest id of 18.
  EXPECT_EQ(remapper.GetCount(), expected.size());
  EXPECT_EQ(remapper.GetHighestInstanceID(), highest);
  for (const auto& pair : expected) {
    SerializedObjectIdentifier back;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(pair.second, back));
    EXPECT_TRUE(back == pair.first) << pair.second;
  }
  // Forgetting one in the middle leaves the others, and its identifier gets
  // a new id.
  const SerializedObjectIdentifier seven(0, 7), nine(0, 9);
  remapper.Remove(expected[seven]);
  EXPECT_EQ(remapper.GetOrCreateInstanceID(nine), expected[nine]);
  // The removed id 10 is not reused: (0,7) gets highest + 2, which is 20, while (0,9) keeps 4.
  EXPECT_EQ(remapper.GetOrCreateInstanceID(seven), highest + 2);
}
