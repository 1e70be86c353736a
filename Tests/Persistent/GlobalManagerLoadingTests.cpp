// Loading the global managers from a data file written by the project's own
// writer: the slots they are bound to, the start-up failures (also of data
// files korvo-bundle writes), the rebinding of level managers and the
// lightmap index shift of additive loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/EngineLifecycleHost.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Persistent/PersistentTestEnvironment.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

// The class ID registered for a manager slot, or -1 where the slot has none, as the level slot
// loop checks.
int SlotClass(int slot) { return GetManagerContext().m_ManagerClassIDs[slot]; }

// Adds a default manager of the slot's class at path id slot + 1 (or under
// pathID when given).
void AddDefaultManager(SerializedFileWriter& writer, int slot, int pathID = 0) {
  // The live manager is serialized and then destroyed, so only the written copy remains. The
  // writer gets the class ID both as a 16-bit value and in full.
  Object* manager = CreateGameManager(SlotClass(slot));
  ASSERT_NE(manager, nullptr) << "slot " << slot;
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*manager, &bytes, kReadWriteFromSerializedFile);
  DestroySingleObject(manager);
  ASSERT_TRUE(writer.AddObject(pathID ? pathID : slot + 1, static_cast<int16_t>(SlotClass(slot)),
                               SlotClass(slot), bytes));
}

class GlobalManagerLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsurePersistentTestClassesRegistered();
    m_Manager.reset(new PathNamePersistentManager(2));
  }
  void TearDown() override {
    DeleteAllObjects();
    m_Manager.reset();
  }

  // Every global manager except those in skip, plus extra ones.
  std::string WriteMainData(const std::string& name, const std::vector<int>& skip) {
    // Slots listed in skip are left out, then each m_Extra pair adds a manager of that slot's
    // class at its own path id. A failed write is reported, but the path is still returned.
    SerializedFileWriter writer;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot) {
      if (std::find(skip.begin(), skip.end(), slot) != skip.end()) continue;
      AddDefaultManager(writer, slot);
    }
    for (const std::pair<int, int>& extra : m_Extra) AddDefaultManager(writer, extra.first, extra.second);
    const std::string path = TestTemporaryPath(name);
    std::string error;
    EXPECT_TRUE(writer.WriteToFile(path, &error)) << error;
    return path;
  }

  std::unique_ptr<PathNamePersistentManager> m_Manager;
  // WriteMainData reads this, so it must be set before that call.
  std::vector<std::pair<int, int>> m_Extra;  // (slot, path id)
};

}  // namespace

TEST_F(GlobalManagerLoadingTest, BindsEveryGlobalManagerAndCreatesTheAbsentOnes) {
  for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    ASSERT_NE(SlotClass(slot), -1) << "slot " << slot << " has no registered class";
  // The mainData lacks only the audio manager.
  const std::string mainData = WriteMainData("complete-mainData", {ManagerContext::kAudioManager});

  // The preload binds only some slots, the five checked here among them, each to the object at
  // path id slot + 1. The tag manager is not bound yet.
  ASSERT_EQ(PreloadGlobalManagers(mainData), "");
  for (int slot : {0, 1, 11, 6, 13}) {
    Object* manager = GetManagerFromContext(slot);
    ASSERT_NE(manager, nullptr) << slot;
    EXPECT_EQ(manager->GetInstanceID(), m_Manager->GetInstanceIDFromPathAndPathID(mainData, slot + 1));
  }
  EXPECT_EQ(GetManagerFromContext(ManagerContext::kTagManager), nullptr);

  // The full load binds every slot. Stored managers stay persistent with their file IDs, and the
  // absent audio manager is created with a negative run-time ID and its class name.
  ASSERT_EQ(PlayerLoadGlobalManagers(mainData), "");
  for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot) {
    Object* manager = GetManagerFromContext(slot);
    ASSERT_NE(manager, nullptr) << slot;
    EXPECT_EQ(manager->GetClassID(), SlotClass(slot));
    // Stored managers keep their file ids; the absent audio manager is new.
    if (slot == ManagerContext::kAudioManager) {
      EXPECT_LT(manager->GetInstanceID(), 0);
      EXPECT_STREQ(manager->GetName(), "AudioManager");
    } else {
      EXPECT_TRUE(manager->IsPersistent()) << slot;
      EXPECT_EQ(manager->GetInstanceID(), m_Manager->GetInstanceIDFromPathAndPathID(mainData, slot + 1));
    }
  }
  // Everything from now on lies beyond the start-up range.
  EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndPathID("level0", 1), 10002);
  // A manager created after start-up gets an ID below -10000; it is destroyed again at once.
  Object* runtime = CreateGameManager(SlotClass(ManagerContext::kAudioManager));
  EXPECT_LT(runtime->GetInstanceID(), -10000);
  DestroySingleObject(runtime);
}

namespace {

// A mainData that stops the start-up, written by korvo-bundle from a
// description or slot by slot by the writer, and the reports that stop it.
struct BadMainData {
  const char* name;
  const char* bundle;                      // the description; null: the writer
  std::vector<int> skip;                   // the writer's slots left out
  std::vector<std::pair<int, int>> extra;  // the writer's extra managers (slot, path id)
  // The expected preload report; empty means the preload must succeed.
  const char* preloadError;
  const char* loadError;       // when the preload succeeds
  int secondTagManagerPathID;  // 0 when there is one tag manager
};

// Also the row's test name.
void PrintTo(const BadMainData& row, std::ostream* out) { *out << row.name; }

// Each problem appears both as a bundle tool description and as writer slots, so files from either
// producer fail alike. Missing player settings stop the preload at manager #0. A tag manager at
// the audio slot's path id, with both slots skipped, stops the load at #3. A second tag manager at
// path id 40 stops the load with a duplicate report.
const BadMainData kBadMainData[] = {
    {"NoPlayerSettingsFromTheTool",
     R"({"globalManagers": [{"class": "InputManager"}, {"class": "BuildSettings"}, {"class": "RenderManager"},
                            {"class": "QualitySettings"}]})",
     {}, {}, "Could not preload global game manager #0", "", 0},
    {"NoPlayerSettingsFromTheWriter", nullptr, {ManagerContext::kPlayerSettings}, {},
     "Could not preload global game manager #0", "", 0},
    // The tag manager stored where the audio manager belongs.
    {"WrongClassInASlotFromTheWriter", nullptr, {ManagerContext::kAudioManager, ManagerContext::kTagManager},
     {{ManagerContext::kTagManager, ManagerContext::kAudioManager + 1}}, "",
     "Could not load global game manager #3\n", 0},
    {"TwoTagManagersFromTheTool",
     R"({"globalManagers": [{"class": "PlayerSettings"}, {"class": "InputManager"}, {"class": "BuildSettings"},
                            {"class": "RenderManager"}, {"class": "QualitySettings"}, {"class": "TagManager"},
                            {"class": "TagManager", "pathID": 40}]})",
     {}, {}, "", "PlayerLoadGlobalManagers:  Too many instances of TagManager\n", 40},
    {"TwoTagManagersFromTheWriter", nullptr, {}, {{ManagerContext::kTagManager, 40}}, "",
     "PlayerLoadGlobalManagers:  Too many instances of TagManager\n", 40},
};

class BadMainDataTest : public GlobalManagerLoadingTest, public ::testing::WithParamInterface<BadMainData> {
 protected:
  // A row with a description is built by the bundle tool and its mainData is used. Otherwise
  // m_Extra is set first, because WriteMainData reads it.
  std::string Write(const BadMainData& row) {
    if (row.bundle) return WriteTestBundle(*m_Manager, row.name, row.bundle) + "/mainData";
    m_Extra = row.extra;
    return WriteMainData(std::string(row.name) + ".mainData", row.skip);
  }
};

}  // namespace

TEST_P(BadMainDataTest, StopsTheStartUpWithItsReport) {
  const BadMainData& row = GetParam();
  const std::string mainData = Write(row);
  // A non-empty preloadError ends the row after the preload; the later steps are checked only for
  // rows whose preload passes.
  if (*row.preloadError) {
    EXPECT_EQ(PreloadGlobalManagers(mainData), row.preloadError);
    return;
  }
  ASSERT_EQ(PreloadGlobalManagers(mainData), "");
  // A second tag manager is loaded as any other asset would be, and neither is bound.
  if (row.secondTagManagerPathID) {
    ASSERT_NE(InstanceIDToObject(m_Manager->GetInstanceIDFromPathAndPathID(mainData, row.secondTagManagerPathID)),
              nullptr);
  }
  EXPECT_EQ(PlayerLoadGlobalManagers(mainData), row.loadError);
  if (row.secondTagManagerPathID) {
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kTagManager), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(StartUp, BadMainDataTest, ::testing::ValuesIn(kBadMainData));

TEST_F(GlobalManagerLoadingTest, LevelCollectionCreatesMissingLevelManagersAndReportsDuplicates) {
  // Full start-up comes first, so the collection sees every global manager bound.
  const std::string mainData = WriteMainData("for-levels.mainData", {});
  ASSERT_EQ(PreloadGlobalManagers(mainData), "");
  ASSERT_EQ(PlayerLoadGlobalManagers(mainData), "");
  ConsoleCapture capture;
  // With no level objects, each level slot from kScene up to kManagerCount that has a class gets a
  // new manager of that class. Slots without a class stay empty, and nothing is logged.
  CollectLevelGameManagers({});
  for (int slot = ManagerContext::kScene; slot < ManagerContext::kManagerCount; ++slot) {
    if (SlotClass(slot) == -1) {
      EXPECT_EQ(GetManagerFromContext(slot), nullptr);
      continue;
    }
    ASSERT_NE(GetManagerFromContext(slot), nullptr) << slot;
    EXPECT_EQ(GetManagerFromContext(slot)->GetClassID(), SlotClass(slot));
  }
  EXPECT_EQ(capture.Text(), "");
  // Global managers stay bound.
  const int tagManagerID = GetManagerFromContext(ManagerContext::kTagManager)->GetInstanceID();

  const int lightmaps = SlotClass(ManagerContext::kLightmapSettings);
  ASSERT_NE(lightmaps, -1);
  Object* first = GetManagerFromContext(ManagerContext::kLightmapSettings);
  Object* second = CreateGameManager(lightmaps);
  // The extra lightmap settings duplicates the one already bound, and -1234 resolves to no object;
  // each gives one report. The slot keeps the lower of the two pointers as std::min orders them.
  CollectLevelGameManagers({second->GetInstanceID(), -1234});
  EXPECT_EQ(capture.Count("manager == NULL"), 1);
  EXPECT_EQ(capture.Count("Multiple managers are loaded of type: LightmapSettings"), 1);
  EXPECT_EQ(GetManagerFromContext(ManagerContext::kLightmapSettings), std::min(first, second));
  EXPECT_EQ(GetManagerFromContext(ManagerContext::kTagManager)->GetInstanceID(), tagManagerID);

  std::vector<int> levelManagers;
  // The level managers' IDs are taken before DestroyWorld, which destroys them all while the tag
  // manager stays bound.
  FindLevelManagerIDs(levelManagers);
  EXPECT_FALSE(levelManagers.empty());
  DestroyWorld();
  for (int id : levelManagers) EXPECT_EQ(IDToPointer(id), nullptr);
  EXPECT_NE(GetManagerFromContext(ManagerContext::kTagManager), nullptr);
}

// Index plus offset is capped at 253, and 254 and 255 pass unchanged. Both 251 + 3 = 254 and 200 +
// 100 = 300 give 253 rather than wrapping in the byte, 253 + 1 stays 253, and an offset of 0
// changes nothing.
TEST(LightmapIndexShift, NeverWrapsAndKeepsTheReservedValues) {
  struct Case {
    int index, offset, expected;
  };
  const Case cases[] = {{0, 3, 3}, {1, 3, 4}, {250, 3, 253}, {251, 3, 253}, {200, 100, 253},
                        {253, 1, 253}, {254, 3, 254}, {255, 3, 255}, {7, 0, 7}};
  for (const Case& c : cases)
    EXPECT_EQ(ShiftedLightmapIndex(static_cast<uint8_t>(c.index), c.offset), c.expected)
        << c.index << " + " << c.offset;
}

namespace {

// Stand-ins for the graphics side: lightmap counts and renderer index bytes.
struct FakeLightmaps : EngineLifecycleHost {
  // The scene's lightmap count; AppendLightmaps adds the loaded count to it.
  static int current;
  // The count reported for a given lightmap settings object.
  static int loaded;
  // Renderer index bytes by object; objects not in the map have no index.
  static std::map<Object*, uint8_t> indices;
  // A null settings asks for the scene's count, and a settings object asks for the loaded level's
  // count.
  int LightmapCount(Object* settings) override { return settings ? loaded : current; }
  void AppendLightmaps(Object*) override { current += loaded; }
  uint8_t* RendererLightmapIndex(Object* object) override {
    auto found = indices.find(object);
    return found == indices.end() ? nullptr : &found->second;
  }
};
int FakeLightmaps::current = 0;
int FakeLightmaps::loaded = 0;
std::map<Object*, uint8_t> FakeLightmaps::indices;

}  // namespace

TEST_F(GlobalManagerLoadingTest, AdditiveLoadsShiftTheLevelsLightmapIndicesAndMergeItsLightmaps) {
  FakeLightmaps lightmaps;
  SetEngineLifecycleHost(&lightmaps);
  FakeLightmaps::current = 3;
  FakeLightmaps::loaded = 2;
  FakeLightmaps::indices.clear();

  Object* levelLightmaps = CreateGameManager(SlotClass(ManagerContext::kLightmapSettings));
  ASSERT_NE(levelLightmaps, nullptr);
  std::vector<int> ids = {levelLightmaps->GetInstanceID()};
  const uint8_t before[] = {0, 1, 254, 255, 252};
  std::vector<Object*> renderers;
  for (uint8_t index : before) {
    // TextAsset objects serve as renderers here; only their entries in the index map matter.
    Object* renderer = Object::CreateInstance(ClassID(TextAsset));
    FakeLightmaps::indices[renderer] = index;
    renderers.push_back(renderer);
    ids.push_back(renderer->GetInstanceID());
  }
  // The level's renderer indices shift by the scene's 3 lightmaps: 0 becomes 3, 1 becomes 4, 252
  // is capped at 253, and 254 and 255 are kept. The level's 2 lightmaps are then appended, giving
  // 5, and the level's lightmap settings object is destroyed.
  EXPECT_FALSE(CompleteAdditiveLevelLoad(TestTemporaryPath("additive-level"), ids));
  const uint8_t after[] = {3, 4, 254, 255, 253};
  for (size_t i = 0; i < renderers.size(); ++i) EXPECT_EQ(FakeLightmaps::indices[renderers[i]], after[i]) << i;
  EXPECT_EQ(FakeLightmaps::current, 5);
  EXPECT_EQ(IDToPointer(ids[0]), nullptr);
  SetEngineLifecycleHost(nullptr);
}

namespace {
std::string gEngineCalls;
// Records the order in which InitializeEngine calls the lifecycle hooks.
struct RecordingEngineHost : EngineLifecycleHost {
  void RegisterPlayerClasses() override { gEngineCalls += "register;"; }
  void CreateEngineSingletons() override {
    // The registry is complete and the slots resolved before the singletons.
    gEngineCalls += GetManagerContext().m_ManagerClassIDs[ManagerContext::kTagManager] == ClassID(TagManager)
                        ? "singletons;"
                        : "singletons-too-early;";
  }
};
}  // namespace

TEST(EngineInitialization, RegistersClassesThenResolvesSlotsThenCreatesTheSingletons) {
  EnsurePersistentTestClassesRegistered();
  RecordingEngineHost host;
  SetEngineLifecycleHost(&host);
  ConsoleCapture capture;
  // Class registration comes before the singletons, start-up runs on the main thread, and nothing
  // is logged.
  EXPECT_TRUE(InitializeEngine());
  SetEngineLifecycleHost(nullptr);
  EXPECT_EQ(gEngineCalls, "register;singletons;");
  EXPECT_TRUE(Thread::IsMainThread());
  EXPECT_EQ(capture.Text(), "");
}

// Hide flag 4 marks an object kept across loads whatever other flags it has.
TEST(SceneGameObjects, KeptObjectsAreKnownByTheirHideFlagBit) {
  EnsurePersistentTestClassesRegistered();
  // Flags 0 and 1 lack bit 4 and must be listed as scene objects; 4, 5 and 12 carry it and must
  // not be.
  const int flags[] = {0, 4, 4 | 1, 4 | 8, 1};
  std::vector<int> created;
  for (int f : flags) {
    Object* gameObject = Object::CreateInstance(ClassID(GameObject));
    gameObject->Reset();
    gameObject->SetHideFlags(f);
    created.push_back(gameObject->GetInstanceID());
  }
  std::vector<int> scene;
  FindSceneGameObjectIDs(scene);
  for (size_t i = 0; i < created.size(); ++i) {
    const bool found = std::find(scene.begin(), scene.end(), created[i]) != scene.end();
    EXPECT_EQ(found, (flags[i] & 4) == 0) << "hide flags " << flags[i];
  }
  // Objects are destroyed by ID, since the test keeps no pointers.
  for (int id : created) DestroySingleObject(IDToPointer(id));
}
