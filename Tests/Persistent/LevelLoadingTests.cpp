// Level loading through the preload manager: which objects of a level file
// are read, the order in which they awake, and an additive load whose shared
// assets stay with their file while the level's objects become scene objects.
#include <gtest/gtest.h>

#include <string>
#include <memory>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/LevelObjectSelection.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tests/Persistent/PersistentTestEnvironment.h"
#include "Tests/Support/ByteBuilder.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

// These numbers are written as both the type id and the class id of the recorder objects in the
// awake-order test's file.
enum AwakeOrderTestClassID : int {
  CLASS_AwakeOrderComponent = 193,
  CLASS_AwakeOrderAsset = 194,
  CLASS_AwakeOrderLevelManager = 198,
};

namespace {

// Which objects got PostLoad, in order, by their value (link objects) or kind.
std::vector<std::string>& AwakeOrder() {
  // A function-local static shared by every test in the process. It keeps growing across loads, so
  // the awake-order test clears it before each mode it runs.
  static std::vector<std::string> order;
  return order;
}

}  // namespace

// Awake recorders, one per awake bucket that a level fills: a level manager,
// an asset and a scene component.
class AwakeOrderLevelManager : public LevelGameManager {
  REGISTER_DERIVED_CLASS(AwakeOrderLevelManager, LevelGameManager)
 public:
  AwakeOrderLevelManager(BaseAllocator* allocator, ObjectCreationMode mode) : LevelGameManager(allocator, mode) {}
  // The entry is recorded before the base PostLoad runs, so the list shows the order in which the
  // loader called the objects.
  void PostLoad(int mode) override {
    AwakeOrder().push_back("manager");
    LevelGameManager::PostLoad(mode);
  }
};

class AwakeOrderAsset : public PersistentLinkObject {
  REGISTER_DERIVED_CLASS(AwakeOrderAsset, PersistentLinkObject)
 public:
  AwakeOrderAsset(BaseAllocator* allocator, ObjectCreationMode mode) : PersistentLinkObject(allocator, mode) {}
  void PostLoad(int mode) override {
    // m_Value is the last argument given to LinkObjectBytes. For example, LinkObjectBytes("a", 0,
    // 0, 4) records "asset 4".
    AwakeOrder().push_back("asset " + std::to_string(m_Value));
    PersistentLinkObject::PostLoad(mode);
  }
};

class AwakeOrderComponent : public Korvo::Component {
  REGISTER_DERIVED_CLASS(AwakeOrderComponent, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(AwakeOrderComponent)
 public:
  AwakeOrderComponent(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}
  void PostLoad(int mode) override {
    AwakeOrder().push_back("component");
    Component::PostLoad(mode);
  }
};

// Only the base Component fields are transferred, so this component's bytes in a file are exactly
// what Component::Transfer reads.
template <class TransferFunction>
void AwakeOrderComponent::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}

IMPLEMENT_CLASS(AwakeOrderLevelManager)
IMPLEMENT_CLASS(AwakeOrderAsset)
IMPLEMENT_CLASS(AwakeOrderComponent)
IMPLEMENT_OBJECT_SERIALIZE(AwakeOrderComponent)

namespace {

// Registers the three recorder classes so the loader can create objects of their class ids.
void RegisterAwakeOrderTestClasses() {
  RegisterClass_AwakeOrderLevelManager();
  RegisterClass_AwakeOrderAsset();
  RegisterClass_AwakeOrderComponent();
}
KORVO_TEST_CLASS_REGISTRATION(RegisterAwakeOrderTestClasses);

class LevelLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsurePersistentTestClassesRegistered();
    m_Manager.reset(new PathNamePersistentManager(2));
  }
  // The preload manager is released and objects read on the loading thread are integrated before
  // DeleteAllObjects runs, so objects still queued by the loading thread are in the object map
  // when everything is deleted.
  void TearDown() override {
    ReleasePreloadManager();
    m_Manager->IntegrateAllThreadedObjects();
    DeleteAllObjects();
    m_Manager.reset();
  }

  // Objects of the given classes under path ids 1, 2, ...; only the table
  // matters to the selection, link objects get readable bytes.
  std::string WriteFile(const std::string& name, const std::vector<int>& classIDs) {
    SerializedFileWriter writer;
    for (size_t i = 0; i < classIDs.size(); ++i) {
      // Objects are chained: each one targets the next path id in the same file (file id 0), and
      // the last targets 0. With three classes that gives 1→2, 2→3 and 3→null.
      const int pathID = static_cast<int>(i) + 1;
      const int next = i + 1 < classIDs.size() ? pathID + 1 : 0;
      // The class id is narrowed to int16_t for the type id slot and passed unchanged as the class
      // id.
      EXPECT_TRUE(writer.AddObject(pathID, static_cast<int16_t>(classIDs[i]), classIDs[i],
                                   LinkObjectBytes("object", 0, next, pathID)));
    }
    const std::string path = TestTemporaryPath(name);
    std::string error;
    EXPECT_TRUE(writer.WriteToFile(path, &error)) << error;
    return path;
  }

  std::unique_ptr<PathNamePersistentManager> m_Manager;
};

}  // namespace

TEST_F(LevelLoadingTest, ALevelLoadSkipsGlobalManagersTakesLevelManagersThenTheRest) {
  const int kLink = CLASS_PersistentLinkObject;
  const int kTime = ClassID(TimeManager);          // global
  const int kRender = ClassID(RenderSettings);     // level manager
  const int kLightmaps = ClassID(LightmapSettings);  // level manager
  // selected lists the path ids the selection must return, in order. managers is the count that
  // SelectLevelObjects returns.
  struct Case {
    const char* name;
    std::vector<int> classes;
    bool additive;
    std::vector<int> selected;
    int managers;
  } const cases[] = {
      {"full", {kTime, kRender, kLightmaps, kLink, kTime, kLink}, false, {2, 3, 4, 5, 6}, 2},
      {"additive", {kTime, kRender, kLightmaps, kLink, kTime, kLink}, true, {3, 4, 5, 6}, 1},
      {"managers only", {kTime, kRender, kTime}, false, {2}, 1},
      {"scene first", {kLink, kRender}, false, {1, 2}, 0},
      {"empty", {}, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SerializedFile* file = m_Manager->GetSerializedFile(WriteFile(std::string(c.name) + ".level", c.classes));
    ASSERT_NE(file, nullptr);
    std::vector<int> selected;
    // The returned count and the selected list are checked separately, so a right list with a
    // wrong manager count still fails.
    EXPECT_EQ(SelectLevelObjects(*file, c.additive, selected), c.managers);
    EXPECT_EQ(selected, c.selected);
  }
}

TEST_F(LevelLoadingTest, AnAdditiveLoadKeepsSharedAssetsWithTheirFileAndMakesLevelObjectsSceneObjects) {
  const std::string assets = WriteFile("level1.sharedassets", {CLASS_PersistentLinkObject, CLASS_PersistentLinkObject});
  const std::string level = WriteFile("level1", {CLASS_PersistentLinkObject, CLASS_PersistentLinkObject});
  // The level file holds only link objects, so no level manager ids are expected from it.
  PreloadLevelOperation* operation =
      PreloadLevelOperation::LoadLevel(level, assets, 1, PreloadLevelOperation::kLoadAdditive, false);
  // Progress is 0 before any frame has run and 1 once RunFramesUntilDone returns.
  EXPECT_FLOAT_EQ(operation->GetProgress(), 0.0f);
  RunFramesUntilDone(*operation);
  EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
  EXPECT_TRUE(operation->GetLevelManagerIDs().empty());
  ASSERT_EQ(operation->GetLevelIDs().size(), 2u);

  // Both shared-asset objects stay tied to their file, so each is still persistent.
  for (int pathID = 1; pathID <= 2; ++pathID) {
    Object* shared = IDToPointer(m_Manager->GetInstanceIDFromPathAndPathID(assets, pathID));
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->IsPersistent());
  }
  // The level's objects, on the other hand, lose their file: they are not persistent and have no
  // path name. Their PostLoad ran from the file on the loading thread.
  for (const int id : operation->GetLevelIDs()) {
    PersistentLinkObject* object = dynamic_korvo_cast<PersistentLinkObject>(IDToPointer(id));
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(object->lastPostLoadMode, kPostLoadFromFile | kPostLoadFromLoadingThread);
    EXPECT_EQ(m_Manager->InstanceIDToPathName(id), "");
  }
  PersistentLinkObject* first = dynamic_korvo_cast<PersistentLinkObject>(IDToPointer(operation->GetLevelIDs()[0]));
  // WriteFile chained level path 1 to path 2, so the first level object's reference must have been
  // rewritten to the second level object's new scene id, not left pointing into the file.
  EXPECT_EQ(first->m_Target.GetInstanceID(), operation->GetLevelIDs()[1]);
  // After Done, the operation still has to be run to completion before it is released.
  RunFramesUntilCompleted(*operation);
  operation->Release();

  // Listed by a base class over the open files: the shared assets, not the
  // level's objects, which were read detached from their file (listing
  // them would name copies nobody loaded).
  std::vector<int> listed;
  m_Manager->FindInstanceIDsOfClass(ClassID(NamedObject), listed);
  EXPECT_EQ(listed, (std::vector<int>{m_Manager->GetInstanceIDFromPathAndPathID(assets, 1),
                                      m_Manager->GetInstanceIDFromPathAndPathID(assets, 2)}));
}

// The file order is a global manager, the level manager, the component (path 3), then assets 4 and
// 5. The expected awake order puts both assets before the component, so it follows class, not path
// id.
TEST_F(LevelLoadingTest, LevelManagersAwakeFirstThenTheRestByClassOrderNotFileOrder) {
  // A global manager (skipped), the level manager, then scene objects with a
  // component before two assets in the file.
  SerializedFileWriter writer;
  const std::vector<uint8_t> noFields;
  // Two zero int32 values are the component's only bytes, since its Transfer reads only the base
  // fields.
  const std::vector<uint8_t> noGameObject = ByteBuilder().Int32(0).Int32(0).Bytes();
  ASSERT_TRUE(writer.AddObject(1, ClassID(TimeManager), ClassID(TimeManager), noFields));
  ASSERT_TRUE(writer.AddObject(2, CLASS_AwakeOrderLevelManager, CLASS_AwakeOrderLevelManager, noFields));
  ASSERT_TRUE(writer.AddObject(3, CLASS_AwakeOrderComponent, CLASS_AwakeOrderComponent, noGameObject));
  ASSERT_TRUE(writer.AddObject(4, CLASS_AwakeOrderAsset, CLASS_AwakeOrderAsset, LinkObjectBytes("a", 0, 0, 4)));
  // Asset 5 targets path 3, the component, so a reference into a later awake bucket does not
  // change the order.
  ASSERT_TRUE(writer.AddObject(5, CLASS_AwakeOrderAsset, CLASS_AwakeOrderAsset, LinkObjectBytes("b", 0, 3, 5)));
  const std::string level = TestTemporaryPath("awake-order.level");
  std::string error;
  ASSERT_TRUE(writer.WriteToFile(level, &error)) << error;

  // Both load modes must give the same order. The int() casts give the braced list a single
  // element type.
  for (const int mode : {int(PreloadLevelOperation::kLoadFirstLevel), int(PreloadLevelOperation::kLoadLevel)}) {
    SCOPED_TRACE(mode);
    AwakeOrder().clear();
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(level, "", 0, mode, false);
    RunFramesUntilDone(*operation);
    EXPECT_EQ(AwakeOrder(), (std::vector<std::string>{"manager", "asset 4", "asset 5", "component"}));
    // Four objects are expected: the manager, the component and two assets. The TimeManager at
    // path 1 is not among them.
    ASSERT_EQ(operation->GetLevelIDs().size(), 4u);
    ASSERT_EQ(operation->GetLevelManagerIDs().size(), 1u);
    // The level manager is the first level id, matching its place at the head of the awake order.
    EXPECT_EQ(operation->GetLevelManagerIDs()[0], operation->GetLevelIDs()[0]);
    // The level file's global manager was never read: the one that exists
    // is the default that the slot collection made at run time.
    std::vector<int> timeManagers;
    Object::FindObjectIDsOfClass(ClassID(TimeManager), &timeManagers);
    // Run-time objects get negative instance ids, while ids for file objects are positive, so any
    // TimeManager read from this file would fail here.
    for (int id : timeManagers) EXPECT_LT(id, 0);
    RunFramesUntilCompleted(*operation);
    operation->Release();
    // This is per-mode cleanup, so the second mode starts without the first mode's objects and
    // recorder entries.
    ReleasePreloadManager();
    DeleteAllObjects();
  }
}

TEST_F(LevelLoadingTest, TheSharedAssetsPreloadListIsReadBeforeTheLevel) {
  // The listed asset lives in a file nothing else of the level refers to.
  const std::string preloaded = WriteFile("preloaded.assets", {CLASS_PersistentLinkObject, CLASS_PersistentLinkObject});
  SerializedFileWriter writer;
  SerializedFileWriterExternal external;
  external.pathName = preloaded;
  writer.AddExternal(external);
  ASSERT_TRUE(writer.AddObject(1, ClassID(PreloadData), ClassID(PreloadData),
                               ByteBuilder().String("").Int32(2).Int32(1).Int32(2).Int32(0).Int32(0).Bytes()));
  ASSERT_TRUE(writer.AddObject(2, CLASS_PersistentLinkObject, CLASS_PersistentLinkObject,
                               LinkObjectBytes("shared", 0, 0, 2)));
  const std::string assets = TestTemporaryPath("preloading.sharedassets");
  std::string error;
  ASSERT_TRUE(writer.WriteToFile(assets, &error)) << error;
  const std::string level = WriteFile("preloading.level", {CLASS_PersistentLinkObject});

  PreloadLevelOperation* operation =
      PreloadLevelOperation::LoadLevel(level, assets, 1, PreloadLevelOperation::kLoadAdditive, false);
  RunFramesUntilDone(*operation);
  const int listed = m_Manager->GetInstanceIDFromPathAndPathID(preloaded, 2);
  PersistentLinkObject* asset = dynamic_korvo_cast<PersistentLinkObject>(IDToPointer(listed));
  ASSERT_NE(asset, nullptr);
  // m_Value 2 comes from that file's second object, written with LinkObjectBytes("object", 0, 0,
  // 2).
  EXPECT_EQ(asset->m_Value, 2);
  EXPECT_EQ(asset->lastPostLoadMode, kPostLoadFromFile | kPostLoadFromLoadingThread);
  // Only the listed asset of that file is read.
  EXPECT_EQ(IDToPointer(m_Manager->GetInstanceIDFromPathAndPathID(preloaded, 1)), nullptr);
  // The PreloadData object itself stays in memory under its shared-assets path.
  EXPECT_NE(dynamic_korvo_cast<PreloadData>(IDToPointer(m_Manager->GetInstanceIDFromPathAndPathID(assets, 1))), nullptr);
  ASSERT_EQ(operation->GetLevelIDs().size(), 1u);
  EXPECT_NE(IDToPointer(operation->GetLevelIDs()[0]), nullptr);
  RunFramesUntilCompleted(*operation);
  operation->Release();
}
