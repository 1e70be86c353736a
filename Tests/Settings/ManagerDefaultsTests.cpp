/*
 * Checks the settings managers' default stored images and their round trips, and that each manager
 * slot holds a class of the right base. It also checks rules of single managers: render settings
 * take defaults from Reset, the mono manager enters its slot and keeps scripts as an ordered set,
 * the script mapper rebuilds its name index after reading, and the network manager keys prefabs by
 * GUID. Objects from CreateManagerForTest or Object::CreateInstance are raw pointers freed with
 * DestroySingleObject; those from MakeManager are held by a ManagerPtr.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Tests/Settings/SettingsTestHelpers.h"

namespace {

// Holds a class ID and the exact bytes a fresh manager of that class writes; an empty image means
// the class stores no fields.
struct DefaultImage {
  int classID;
  std::vector<uint8_t> bytes;
};

std::vector<DefaultImage> DefaultImages() {
  StoredBytes physics;
  // Gravity (0, -9.81, 0), then the default material reference as two integers, both 0.
  physics.Float(0.0f).Float(-9.81f).Float(0.0f).Int32(0).Int32(0);
  // The kit-held settings as the null physics kit holds them (its bounce
  // threshold -2 stored negated, the sleep velocities as the square roots of
  // their squares), and the manager's minimum penetration 0.01.
  physics.Float(2.0f).Float(std::sqrt(0.15f * 0.15f)).Float(std::sqrt(0.14f * 0.14f)).Float(7.0f).Float(0.01f);
  // Solver iterations 6, raycasts hitting triggers on, padding, then the collision matrix as a
  // vector of 32 rows.
  physics.Int32(6).Bool(true).Align().Int32(32);
  for (int row = 0; row < 32; ++row) physics.UInt32(0xFFFFFFFFu);

  StoredBytes renderSettings;
  renderSettings.Bool(false).Align().Float(0.5f).Float(0.5f).Float(0.5f).Float(1.0f).Int32(3);
  renderSettings.Float(0.01f).Float(0.0f).Float(300.0f).Float(0.2f).Float(0.2f).Float(0.2f).Float(1.0f);
  // Skybox reference, halo strength 0.5, flare strength 1, then the halo texture and spot cookie
  // references. The halo, flare and ambient values match what Reset gives in the render settings
  // test below.
  renderSettings.Int32(0).Int32(0).Float(0.5f).Float(1.0f).Int32(0).Int32(0).Int32(0).Int32(0);

  // Time: fixed step 0.02, maximum step 1/3, scale 1. Network: debug level 0, send rate 15, empty
  // prefab map. The last five managers store nothing.
  return {
      {ClassID(TimeManager), StoredBytes().Float(0.02f).Float(1.0f / 3.0f).Float(1.0f).Bytes()},
      {ClassID(AudioManager),
       StoredBytes().Float(1.0f).Float(347.0f).Float(1.0f).Int32(2).Float(1.0f).Int32(0).Bytes()},
      {ClassID(PhysicsManager), physics.Bytes()},
      {ClassID(NetworkManager), StoredBytes().Int32(0).Float(15.0f).Int32(0).Bytes()},
      {ClassID(MonoManager), StoredBytes().Int32(0).Int32(0).Bytes()},
      {ClassID(ScriptMapper), StoredBytes().Int32(0).Bytes()},
      {ClassID(RenderSettings), renderSettings.Bytes()},
      {ClassID(LightmapSettings), StoredBytes().Int32(0).Int32(1).Bool(false).Align().Bytes()},
      {ClassID(Scene), StoredBytes().Int32(0).Int32(0).Bytes()},
      {ClassID(RenderManager), {}},
      {ClassID(AnimationManager), {}},
      {ClassID(DelayedCallManager), {}},
      {ClassID(MasterServerInterface), {}},
      {ClassID(HaloManager), {}},
  };
}

TEST(ManagerDefaultsTests, NewManagersStoreTheirDefaults) {
  // Writes a fresh manager, reads that image into a second one and writes again. An equal second
  // image shows that reading and writing cover the same fields in the same order.
  for (const DefaultImage& image : DefaultImages()) {
    Object* manager = CreateManagerForTest(image.classID);
    ASSERT_NE(nullptr, manager) << image.classID;
    EXPECT_EQ(image.bytes, WriteToBytes(*manager)) << manager->GetClassName();
    // Read back into another manager, the same bytes come out again.
    Object* copy = CreateManagerForTest(image.classID);
    ASSERT_TRUE(ReadFromBytes(*copy, image.bytes));
    EXPECT_EQ(image.bytes, WriteToBytes(*copy)) << manager->GetClassName();
    DestroySingleObject(copy);
    DestroySingleObject(manager);
  }
}

TEST(ManagerDefaultsTests, EachSlotResolvesToItsRegisteredManagerClass) {
  EnsureSettingsClassesRegistered();
  const ManagerContext& context = GetManagerContext();
  // Global slots come first: slots below kGlobalManagerCount must derive from GlobalGameManager,
  // and the rest from LevelGameManager.
  for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot) {
    const int classID = context.m_ManagerClassIDs[slot];
    ASSERT_NE(-1, classID) << slot;
    const int base =
        slot < ManagerContext::kGlobalManagerCount ? ClassID(GlobalGameManager) : ClassID(LevelGameManager);
    EXPECT_TRUE(Object::IsDerivedFromClassID(classID, base)) << slot;
  }
  EXPECT_EQ(ClassID(PhysicsManager), context.m_ManagerClassIDs[ManagerContext::kPhysicsManager]);
  EXPECT_EQ(ClassID(Scene), context.m_ManagerClassIDs[ManagerContext::kScene]);
}

TEST(ManagerDefaultsTests, RenderSettingsTakeTheirDefaultsFromReset) {
  EnsureSettingsClassesRegistered();
  // Created without Reset, the settings hold their constructed values; only after Reset do ambient
  // light, halo and flare match the default image above.
  Object* object = Object::CreateInstance(ClassID(RenderSettings));
  ASSERT_NE(nullptr, object);
  RenderSettings& settings = *static_cast<RenderSettings*>(object);
  EXPECT_EQ(kFogExp2, settings.GetFogMode());
  EXPECT_EQ(300.0f, settings.GetLinearFogEnd());
  EXPECT_EQ(0.0f, settings.GetHaloStrength());
  settings.Reset();
  EXPECT_EQ(ColorRGBA(0.2f, 0.2f, 0.2f, 1.0f), settings.GetAmbientLight());
  EXPECT_EQ(0.5f, settings.GetHaloStrength());
  EXPECT_EQ(1.0f, settings.GetFlareStrength());
  DestroySingleObject(object);
}

TEST(ManagerDefaultsTests, TheMonoManagerEntersItsSlotAndKeepsItsScriptsAsASet) {
  ManagerPtr<MonoManager> manager = MakeManager<MonoManager>();
  // MakeManager puts the manager in its slot so that GetMonoManager finds it, and dropping the
  // ManagerPtr empties the slot again.
  EXPECT_EQ(manager.get(), GetMonoManager());
  StoredBytes stored;
  // Four script references with IDs 14, 10, 12 and 10. The duplicate 10 collapses, so three
  // remain, and the smallest, 10, comes first.
  stored.Int32(4).Int32(14).Int32(0).Int32(10).Int32(0).Int32(12).Int32(0).Int32(10).Int32(0);
  stored.Int32(2).String("KorvoEngine.dll").String("Assembly-CSharp.dll");
  ASSERT_TRUE(ReadFromBytes(*manager, stored.Bytes()));
  ASSERT_EQ(3u, manager->GetScripts().size());
  EXPECT_EQ(10, manager->GetScripts().begin()->GetInstanceID());
  EXPECT_EQ((std::vector<std::string>{"KorvoEngine.dll", "Assembly-CSharp.dll"}), manager->GetAssemblyNames());
  StoredBytes written;
  // Written back, the set is in ascending order (10, 12, 14) with count 3, while the assembly
  // names keep their stored order.
  written.Int32(3).Int32(10).Int32(0).Int32(12).Int32(0).Int32(14).Int32(0);
  written.Int32(2).String("KorvoEngine.dll").String("Assembly-CSharp.dll");
  EXPECT_EQ(written.Bytes(), WriteToBytes(*manager));
  manager.reset();
  EXPECT_EQ(nullptr, GetMonoManager());
}

TEST(ManagerDefaultsTests, TheScriptMapperRebuildsItsNameIndexAfterReading) {
  ManagerPtr<ScriptMapper> mapper = MakeManager<ScriptMapper>();
  StoredBytes stored;
  // Shader 10 is given twice; its second entry is ignored.
  stored.Int32(3).Int32(12).Int32(0).String("Diffuse").Int32(10).Int32(0).String("Diffuse");
  stored.Int32(12).Int32(0).String("Other");
  ASSERT_TRUE(ReadFromBytes(*mapper, stored.Bytes()));
  const NameToObjectMap& shaders = mapper->GetShaders();
  ASSERT_EQ(2u, shaders.GetObjectToName().size());
  EXPECT_EQ("Diffuse", shaders.GetObjectToName().at(ShaderReference(12)));
  // The name index, built from that map, lists both shaders under "Diffuse" and has no "Other".
  const auto range = shaders.GetNameToObject().equal_range("Diffuse");
  std::vector<int> ids;
  for (auto it = range.first; it != range.second; ++it) ids.push_back(it->second.GetInstanceID());
  EXPECT_EQ((std::vector<int>{10, 12}), ids);
  EXPECT_EQ(0u, shaders.GetNameToObject().count("Other"));
  EXPECT_TRUE(mapper->SkipDependencyTracking());
}

TEST(ManagerDefaultsTests, TheNetworkManagerKeepsItsPrefabsByAssetGUID) {
  ManagerPtr<NetworkManager> manager = MakeManager<NetworkManager>();
  StoredBytes stored;
  stored.Int32(2).Float(30.0f).Int32(2);
  // Each map entry is a GUID as four UInt32 words followed by the prefab reference as two
  // integers.
  stored.UInt32(1).UInt32(2).UInt32(3).UInt32(4).Int32(20).Int32(0);
  stored.UInt32(0).UInt32(0).UInt32(0).UInt32(9).Int32(22).Int32(0);
  ASSERT_TRUE(ReadFromBytes(*manager, stored.Bytes()));
  EXPECT_EQ(2, manager->GetDebugLevel());
  EXPECT_EQ(30.0f, manager->GetSendRate());
  ASSERT_EQ(2u, manager->GetAssetToPrefab().size());
  EXPECT_EQ(20, manager->GetAssetToPrefab().at(PrefabGUID(GUID(1, 2, 3, 4))).GetInstanceID());
  // Written in the map's order: the smaller GUID first.
  StoredBytes written;
  written.Int32(2).Float(30.0f).Int32(2);
  written.UInt32(0).UInt32(0).UInt32(0).UInt32(9).Int32(22).Int32(0);
  written.UInt32(1).UInt32(2).UInt32(3).UInt32(4).Int32(20).Int32(0);
  EXPECT_EQ(written.Bytes(), WriteToBytes(*manager));
}

}  // namespace
