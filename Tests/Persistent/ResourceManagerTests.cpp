// Built-in resources by name and class, loaded from the remapped built-in
// resources file, and the resource manager's lower-cased path lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Persistent/PersistentTestEnvironment.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

// Fixture that writes a resources file holding a text asset under path id 500 and a link object
// under 501 that refers to path id 500, then remaps the built-in resources path to that file.
class BuiltinResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsurePersistentTestClassesRegistered();
    m_Manager.reset(new PathNamePersistentManager(2));
    TextAsset* note = static_cast<TextAsset*>(Object::CreateInstance(ClassID(TextAsset)));
    note->SetName("note");
    note->SetScriptUnchecked("built in");
    std::vector<uint8_t> bytes;
    // The note is serialized and then destroyed, so the file is the only place it exists and a
    // later lookup must read it back from there.
    WriteObjectToVector(*note, &bytes, kReadWriteFromSerializedFile);
    DestroySingleObject(note);
    SerializedFileWriter writer;
    ASSERT_TRUE(writer.AddObject(500, ClassID(TextAsset), ClassID(TextAsset), bytes));
    ASSERT_TRUE(writer.AddObject(501, CLASS_PersistentLinkObject, CLASS_PersistentLinkObject,
                                 LinkObjectBytes("link", 0, 500, 1)));
    const std::string path = TestTemporaryPath("korvo default resources");
    ASSERT_TRUE(writer.WriteToFile(path));
    // The remap key is lower case, while the resource path the built-in manager reports keeps its
    // capital letter.
    m_Manager->SetPathRemap("library/korvo default resources", path);
  }
  // The built-in table is cleared first so that the next test starts with an empty table, in which
  // lookups return null before initialization.
  void TearDown() override {
    GetBuiltinResourceManager().Clear();
    DeleteAllObjects();
    m_Manager.reset();
  }

  std::unique_ptr<PathNamePersistentManager> m_Manager;
};

}  // namespace

TEST_F(BuiltinResourceTest, TheTableIsSortedByNameThenClassAndAllocatesIdsWithoutLoading) {
  BuiltinResourceManager& builtin = GetBuiltinResourceManager();
  // Before initialization the table is empty, so any lookup returns null.
  EXPECT_EQ(builtin.GetResource(ClassID(TextAsset), "Normal-Diffuse.shader"), nullptr);
  ResourceManager::InitializeBuiltinResources();
  EXPECT_TRUE(builtin.IsAvailable());
  EXPECT_EQ(builtin.GetResourcePath(), "Library/korvo default resources");
  const std::vector<BuiltinResource>& entries = builtin.GetEntries();
  // The table has 111 rows, counting the font material's second name.
  ASSERT_EQ(entries.size(), 111u);  // with the font material's second name
  // Rows are ordered by strcmp of the name, and then by class id when names are equal, so a
  // repeated name such as Arial.ttf is still in order.
  for (size_t i = 1; i < entries.size(); ++i) {
    const int byName = std::strcmp(entries[i - 1].name, entries[i].name);
    EXPECT_TRUE(byName < 0 || (byName == 0 && entries[i - 1].classID <= entries[i].classID)) << entries[i].name;
  }
  int arialRows = 0;
  for (const BuiltinResource& entry : entries) {
    // Each row's instance id must equal the one the manager maps to the file path and the row's
    // local identifier.
    EXPECT_EQ(entry.instanceID, m_Manager->GetInstanceIDFromPathAndPathID("Library/korvo default resources",
                                                                          entry.localIdentifier));
    if (std::strcmp(entry.name, "Arial.ttf") == 0) ++arialRows;
  }
  EXPECT_EQ(arialRows, 3);
  // Nothing was read: the file is not even open.
  EXPECT_FALSE(m_Manager->IsStreamLoaded("Library/korvo default resources"));
}

TEST_F(BuiltinResourceTest, LooksUpByExactNameAndClassAndLoadsOnFirstUse) {
  ResourceManager::InitializeBuiltinResources();
  // The same name is registered under two classes, and path id 502 is not in the file, so its load
  // has to fail.
  ResourceManager::RegisterBuiltinResource(500, "note.txt", "TextAsset");
  ResourceManager::RegisterBuiltinResource(501, "note.txt", "PersistentLinkObject");
  ResourceManager::RegisterBuiltinResource(502, "absent.txt", "TextAsset");

  TextAsset* note = static_cast<TextAsset*>(ResourceManager::GetResource(ClassID(TextAsset), "note.txt"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->GetScript(), "built in");
  EXPECT_NE(note->GetHideFlags(), 0);
  Object* link = ResourceManager::GetResource(CLASS_PersistentLinkObject, "note.txt");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetClassID(), CLASS_PersistentLinkObject);
  // A second lookup returns the object already loaded instead of reading it again.
  EXPECT_EQ(ResourceManager::GetResource(ClassID(TextAsset), "note.txt"), note);

  // Lookups with the wrong case, the wrong class, or a name with no row return null and print
  // nothing; only the failed load of absent.txt prints its message, and only once.
  ConsoleCapture capture;
  EXPECT_EQ(ResourceManager::GetResource(ClassID(TextAsset), "Note.txt"), nullptr);
  EXPECT_EQ(ResourceManager::GetResource(ClassID(GameObject), "note.txt"), nullptr);
  EXPECT_EQ(GetBuiltinTexture2D("Normal-Diffuse.shader"), nullptr);
  EXPECT_EQ(capture.Text(), "");
  EXPECT_EQ(ResourceManager::GetResource(ClassID(TextAsset), "absent.txt"), nullptr);
  EXPECT_EQ(capture.Count("The resource absent.txt could not be loaded from the resource file!"), 1);
}

TEST(ResourceManagerContainer, FindsPathsByTheirLowerCasedKey) {
  EnsurePersistentTestClassesRegistered();
  ResourceManager* manager = static_cast<ResourceManager*>(Object::CreateInstance(ClassID(ResourceManager)));
  ASSERT_NE(manager, nullptr);
  // Both entries under "textures/logo" are kept, so the container holds duplicate keys.
  manager->GetContainer().emplace("textures/logo", PPtr<Object>(12));
  manager->GetContainer().emplace("textures/logo", PPtr<Object>(14));
  manager->GetContainer().emplace("textures/logos", PPtr<Object>(16));
  // The mixed-case query finds exactly the two "textures/logo" entries; "textures/logos" is a
  // different key and falls outside the range.
  ResourceManager::Range range = manager->GetPathRange("Textures/Logo");
  ASSERT_EQ(std::distance(range.first, range.second), 2);
  // Equal keys come back in insertion order, 12 before 14.
  EXPECT_EQ(range.first->second.GetInstanceID(), 12);
  EXPECT_EQ(std::next(range.first)->second.GetInstanceID(), 14);
  // A path with no entries gives an empty range: first equals second.
  range = manager->GetPathRange("textures/none");
  EXPECT_EQ(range.first, range.second);

  // Stored as a map: count, then the pairs in order; read back the same.
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*manager, &bytes);
  ResourceManager* copy = static_cast<ResourceManager*>(Object::CreateInstance(ClassID(ResourceManager)));
  // The copy is read from the bytes written above and must compare equal to the original
  // container, including the duplicate key.
  ReadObjectFromVector(copy, bytes);
  EXPECT_EQ(copy->GetContainer(), manager->GetContainer());

  // Described as a map of pairs.
  TypeTree tree;
  GenerateTypeTree(*manager, &tree);
  const struct {
    const char* path;
    const char* type;
  } nodes[] = {{"m_Container", "map"},
               {"m_Container.Array", "Array"},
               {"m_Container.Array.size", "SInt32"},
               {"m_Container.Array.data", "pair"},
               {"m_Container.Array.data.first", "string"},
               {"m_Container.Array.data.second", "PPtr<Object>"}};
  // Each path must exist in the generated tree and carry exactly the listed type name.
  for (const auto& node : nodes) {
    const TypeTree* found = FindTypeTreeNodeByPath(tree, node.path);
    ASSERT_NE(found, nullptr) << node.path;
    EXPECT_EQ(found->m_Type, node.type) << node.path;
  }
  DestroySingleObject(copy);
  DestroySingleObject(manager);
}
