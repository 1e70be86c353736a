// Whole bundles written by korvo-bundle and loaded the way the player starts:
// the global managers in their slots, the build settings' levels, the
// quality level from the settings and then from the preference, the first
// level, and the bundles the tool rejects.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreferenceReader.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Persistent/PersistentTestEnvironment.h"

namespace {

// The source tree root, cut from this file's path at its last "/Tests/Persistent/", so the sample
// bundle descriptions can be found. If the path lacks that part, rfind gives npos and the whole
// path is kept.
std::string SourceRoot() {
  std::string path = __FILE__;
  return path.substr(0, path.rfind("/Tests/Persistent/"));
}

// Answers 4 for every key and ignores the default, so the test can see whether the stored quality
// level gives way to the preference.
int QualityPreference(const std::string&, int) { return 4; }

class BundleLoadingTest : public ::testing::Test {
 protected:
  // Every test gets a fresh persistent manager after the test classes are registered.
  void SetUp() override {
    EnsurePersistentTestClassesRegistered();
    m_Manager.reset(new PathNamePersistentManager(2));
  }
  void TearDown() override {
    // The reader is reset so a later test does not start at quality 4, and objects are deleted
    // while the manager still exists.
    SetIntPreferenceReader(nullptr);
    DeleteAllObjects();
    m_Manager.reset();
  }

  // Writes the bundle of the description text; the path of its Data folder.
  std::string Build(const std::string& name, const std::string& text) {
    // Build takes the description as inline text and BuildFrom as a description file path; both
    // return the Data folder path.
    return WriteTestBundle(*m_Manager, name, text);
  }
  std::string BuildFrom(const std::string& name, const std::string& description) {
    return BuildTestBundle(*m_Manager, name, description);
  }

  std::unique_ptr<PathNamePersistentManager> m_Manager;
};

}  // namespace

TEST_F(BundleLoadingTest, TheMinimalSampleStartsWithEveryManagerBound) {
  const std::string data = BuildFrom("minimal", SourceRoot() + "/Tools/BundleBuilder/samples/minimal/bundle.json");
  for (const char* file : {"mainData", "sharedassets0.assets", "korvo default resources"})
    EXPECT_TRUE(IsFileCreated(data + "/" + file)) << file;
  EXPECT_TRUE(IsDirectoryCreated(data + "/Managed"));
  const std::string mainData = data + "/mainData";

  // An empty string means the preload succeeded. Build, quality and player settings are then
  // available, and the quality index comes from the stored settings, here 2.
  ASSERT_EQ(PreloadGlobalManagers(mainData), "");
  BuildSettings* build = GetBuildSettings();
  ASSERT_NE(build, nullptr);
  ASSERT_EQ(build->GetLevelCount(), 1);
  EXPECT_EQ(build->GetLevels()[0], "Assets/Minimal.unity");
  EXPECT_EQ(build->GetLevelName(0), "Minimal");
  EXPECT_EQ(build->GetLevelFileName(0), "mainData");
  EXPECT_EQ(build->GetVersionNumber(), 0x03418005);
  ASSERT_NE(GetQualitySettings(), nullptr);
  EXPECT_EQ(GetQualitySettings()->GetCurrentIndex(), 2);
  PlayerSettings* player = static_cast<PlayerSettings*>(GetManagerFromContext(ManagerContext::kPlayerSettings));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetProductName(), "Minimal");

  // Loading the rest leaves each global slot holding an object of the class registered for that
  // slot.
  ASSERT_EQ(PlayerLoadGlobalManagers(mainData), "");
  for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot) {
    Object* manager = GetManagerFromContext(slot);
    ASSERT_NE(manager, nullptr) << slot;
    EXPECT_EQ(manager->GetClassID(), GetManagerContext().m_ManagerClassIDs[slot]);
  }
  // Stored managers come from mainData, the rest are new (run-time ids).
  EXPECT_EQ(GetManagerFromContext(ManagerContext::kTagManager)->GetInstanceID(),
            m_Manager->GetInstanceIDFromPathAndPathID(mainData, ManagerContext::kTagManager + 1));
  EXPECT_LT(GetManagerFromContext(ManagerContext::kAudioManager)->GetInstanceID(), 0);

  // The first level: default level managers first, then the level's own.
  CollectLevelGameManagers({});
  // Collecting with no level objects fills the level slots with default managers. Completing the
  // first level then destroys the default lightmap settings, whose ID no longer resolves, while
  // that slot is filled again and the global managers stay.
  ASSERT_NE(GetManagerFromContext(ManagerContext::kLightmapSettings), nullptr);
  const int defaultLightmaps = GetManagerFromContext(ManagerContext::kLightmapSettings)->GetInstanceID();
  CompleteFirstLevelLoad({});
  EXPECT_EQ(IDToPointer(defaultLightmaps), nullptr);
  EXPECT_NE(GetManagerFromContext(ManagerContext::kLightmapSettings), nullptr);
  EXPECT_NE(GetManagerFromContext(ManagerContext::kTagManager), nullptr);
}

TEST_F(BundleLoadingTest, TheStoredQualityLevelGivesWayToThePreference) {
  // The sample stores quality index 2, as the test above shows; the reader's 4 wins.
  SetIntPreferenceReader(&QualityPreference);
  const std::string data = BuildFrom("preference", SourceRoot() + "/Tools/BundleBuilder/samples/minimal/bundle.json");
  ASSERT_EQ(PreloadGlobalManagers(data + "/mainData"), "");
  ASSERT_NE(GetQualitySettings(), nullptr);
  EXPECT_EQ(GetQualitySettings()->GetCurrentIndex(), 4);
}

TEST_F(BundleLoadingTest, LevelsAndTheirSharedAssetsGetTheirFileNames) {
  // The first level's objects go into mainData next to sharedassets0.assets. The second level goes
  // into level0, with its shared assets in sharedassets1.assets, so build level 1 has the file
  // name level0.
  const std::string data = Build("levels", R"({
    "globalManagers": [{"class": "PlayerSettings"}, {"class": "InputManager"}, {"class": "RenderManager"},
                       {"class": "QualitySettings", "fields": {"m_DefaultMobileQuality": 1, "m_EditorQuality": 5}},
                       {"class": "BuildSettings", "fields": {"levels": ["Assets/A.unity", "Assets/B.unity"]}}],
    "levels": [
      {"externals": [{"path": "sharedassets0.assets"}],
       "objects": [{"class": "TextAsset", "pathID": 100, "fields": {"m_Name": "first", "m_Script": "one"}}]},
      {"objects": [{"class": "TextAsset", "pathID": 1, "fields": {"m_Name": "second"}}],
       "sharedAssets": {"objects": [{"class": "TextAsset", "pathID": 1, "fields": {"m_Name": "shared"}}]}}
    ]})");
  for (const char* file : {"mainData", "sharedassets0.assets", "level0", "sharedassets1.assets"})
    EXPECT_TRUE(IsFileCreated(data + "/" + file)) << file;
  ASSERT_EQ(PreloadGlobalManagers(data + "/mainData"), "");
  // The player starts at the stored mobile level, not at the stored current one.
  EXPECT_EQ(GetQualitySettings()->GetCurrentIndex(), 1);
  ASSERT_EQ(GetBuildSettings()->GetLevelCount(), 2);
  EXPECT_EQ(GetBuildSettings()->GetLevelName(1), "B");
  // A lowercase query finds the level named "A".
  EXPECT_EQ(GetBuildSettings()->FindLevelIndex("a"), 0);
  EXPECT_EQ(GetBuildSettings()->GetLevelFileName(1), "level0");
  EXPECT_EQ(m_Manager->GetClassIDFromPathAndPathID(data + "/mainData", 100), ClassID(TextAsset));
  EXPECT_EQ(m_Manager->GetClassIDFromPathAndPathID(data + "/level0", 1), ClassID(TextAsset));
  // The shared asset is reached through its own file and path id 1, the same path id the level's
  // object uses in level0.
  Object* shared = InstanceIDToObject(m_Manager->GetInstanceIDFromPathAndPathID(data + "/sharedassets1.assets", 1));
  ASSERT_NE(shared, nullptr);
  EXPECT_STREQ(shared->GetName(), "shared");
}

TEST_F(BundleLoadingTest, TheToolRejectsManagersWithoutASlotAndCollidingPathIDs) {
  // Both descriptions are written to this one file and run through the tool, which exits with 1
  // and reports the problem under mainData.
  const std::string description = TestTemporaryPath("bad-bundle.json");
  std::ofstream(description) << R"({"globalManagers": [{"class": "TextAsset"}]})";
  ToolRun run = RunBundleTool(description, TestTemporaryPath("bad-bundle"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("mainData: globalManagers[0]: \"TextAsset\" is not the class of a global manager slot"),
            std::string::npos)
      << run.output;

  // The first level's TextAsset at path id 1 lands in mainData beside the global manager. The test
  // checks only the exit code and a mainData prefix in the report.
  std::ofstream(description) << R"({"globalManagers": [{"class": "PlayerSettings"}],
    "levels": [{"objects": [{"class": "TextAsset", "pathID": 1}]}]})";
  run = RunBundleTool(description, TestTemporaryPath("bad-bundle"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("mainData: "), std::string::npos) << run.output;
}
