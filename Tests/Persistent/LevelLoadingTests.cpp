// Level loading through the preload manager: which objects of a level file
// are read, and an additive load whose shared assets stay with their file
// while the level's objects become scene objects.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/LevelObjectSelection.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tests/Persistent/PersistentTestEnvironment.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

class LevelLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsurePersistentTestClassesRegistered();
    m_Manager.reset(new PathNamePersistentManager(2));
  }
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
      const int pathID = static_cast<int>(i) + 1;
      const int next = i + 1 < classIDs.size() ? pathID + 1 : 0;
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
    EXPECT_EQ(SelectLevelObjects(*file, c.additive, selected), c.managers);
    EXPECT_EQ(selected, c.selected);
  }
}

TEST_F(LevelLoadingTest, AnAdditiveLoadKeepsSharedAssetsWithTheirFileAndMakesLevelObjectsSceneObjects) {
  const std::string assets = WriteFile("level1.sharedassets", {CLASS_PersistentLinkObject, CLASS_PersistentLinkObject});
  const std::string level = WriteFile("level1", {CLASS_PersistentLinkObject, CLASS_PersistentLinkObject});
  PreloadLevelOperation* operation =
      PreloadLevelOperation::LoadLevel(level, assets, 1, PreloadLevelOperation::kLoadAdditive, false);
  EXPECT_FLOAT_EQ(operation->GetProgress(), 0.0f);
  for (int frame = 0; frame < 1000 && !operation->IsDone(); ++frame) {
    GetPreloadManager().Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(operation->IsDone());
  EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
  EXPECT_TRUE(operation->GetLevelManagerIDs().empty());
  ASSERT_EQ(operation->GetLevelIDs().size(), 2u);

  for (int pathID = 1; pathID <= 2; ++pathID) {
    Object* shared = IDToPointer(m_Manager->GetInstanceIDFromPathAndPathID(assets, pathID));
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->IsPersistent());
  }
  for (const int id : operation->GetLevelIDs()) {
    PersistentLinkObject* object = dynamic_korvo_cast<PersistentLinkObject>(IDToPointer(id));
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(object->lastPostLoadMode, kPostLoadFromFile | kPostLoadFromLoadingThread);
    EXPECT_EQ(m_Manager->InstanceIDToPathName(id), "");
  }
  PersistentLinkObject* first = dynamic_korvo_cast<PersistentLinkObject>(IDToPointer(operation->GetLevelIDs()[0]));
  EXPECT_EQ(first->m_Target.GetInstanceID(), operation->GetLevelIDs()[1]);
  GetPreloadManager().Update();
  EXPECT_EQ(operation->GetReferenceCount(), 1);
  operation->Release();
}
