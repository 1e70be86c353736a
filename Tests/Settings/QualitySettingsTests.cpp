/*
 * Tests quality settings: the six default levels and their stored layout, and how CheckConsistency
 * clamps each level. It also covers how the current level comes from the mobile default and then a
 * stored preference, clamping on file load, when applying a level asks for the current resolution,
 * and the type tree flags. The fixture installs a map-backed integer preference reader and a
 * recording apply host through global setters and removes both after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "Runtime/Misc/PreferenceReader.h"
#include "Runtime/Misc/QualityApplyHost.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Settings/SettingsTestHelpers.h"

namespace {

// The stored integer preferences the tests install as the preference store.
std::map<std::string, int>& StoredPreferences() {
  // Static so that the plain function given to SetIntPreferenceReader can reach it; SetUp clears
  // it for each test.
  static std::map<std::string, int> preferences;
  return preferences;
}

int ReadStoredPreference(const std::string& key, int defaultValue) {
  const auto found = StoredPreferences().find(key);
  // A missing key gives the caller's default.
  return found == StoredPreferences().end() ? defaultValue : found->second;
}

// What applying a level handed on.
struct AppliedValues {
  // -1, false and 0 mark "never handed on"; the no-host test relies on anisotropy staying -1.
  int anisotropy = -1;
  int textureLimit = -1;
  bool reupload = false;
  int resolutionRequests = 0;
};

AppliedValues& Applied() {
  static AppliedValues applied;
  return applied;
}

// Records what applying a level handed on.
struct RecordingApplyHost : QualityApplyHost {
  void SetGlobalAnisotropy(int mode) override { Applied().anisotropy = mode; }
  void SetMasterTextureLimit(int limit, bool reupload) override {
    Applied().textureLimit = limit;
    Applied().reupload = reupload;
  }
  void RequestCurrentResolution() override { ++Applied().resolutionRequests; }
};

class QualitySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Old preferences and records are cleared before installing; TearDown removes the host, which
    // is a member that dies with the fixture.
    StoredPreferences().clear();
    SetIntPreferenceReader(&ReadStoredPreference);
    Applied() = AppliedValues();
    SetQualityApplyHost(&m_ApplyHost);
  }
  void TearDown() override {
    SetIntPreferenceReader(nullptr);
    SetQualityApplyHost(nullptr);
  }

  // The stored image of the default record with other level indices.
  static std::vector<uint8_t> WithIndices(int32_t standalone, int32_t web, int32_t mobile, int32_t editor) {
    ManagerPtr<QualitySettings> defaults = MakeManager<QualitySettings>();
    std::vector<uint8_t> bytes = WriteToBytes(*defaults);
    // The four default indices (standalone, web, mobile, editor) lead the stored image, so copying
    // over its first 16 bytes changes only them.
    const int32_t indices[] = {standalone, web, mobile, editor};
    std::memcpy(bytes.data(), indices, sizeof(indices));
    return bytes;
  }

 private:
  RecordingApplyHost m_ApplyHost;
};

void AppendStoredLevel(StoredBytes& bytes, const QualitySetting& s) {
  bytes.Int32(s.pixelLightCount).Int32(s.shadows).Int32(s.shadowResolution).Int32(s.shadowProjection);
  bytes.Int32(s.shadowCascades).Float(s.shadowDistance).Int32(s.blendWeights).Int32(s.textureQuality);
  // In storage the two bools come before vSyncCount, with padding after the bools and after the
  // record.
  bytes.Int32(s.anisotropicTextures).Int32(s.antiAliasing).Bool(s.softParticles).Bool(s.softVegetation).Align();
  bytes.Int32(s.vSyncCount).Align();
}

TEST_F(QualitySettingsTest, ResetGivesTheSixDefaultLevelsInTheirLayout) {
  ManagerPtr<QualitySettings> settings = MakeManager<QualitySettings>();
  // Columns in member order: pixel lights, shadows, resolution, projection,
  // cascades, distance, blend weights, texture quality, anisotropy,
  // anti-aliasing, vertical sync, soft particles, soft vegetation.
  const QualitySetting expected[] = {
      {0, 0, 0, 1, 1, 15.0f, 1, 1, 0, 0, 0, false, false}, {0, 0, 0, 1, 1, 20.0f, 2, 0, 0, 0, 0, false, false},
      {1, 1, 0, 1, 1, 20.0f, 2, 0, 1, 0, 0, false, false}, {2, 2, 1, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true},
      {3, 2, 2, 1, 2, 70.0f, 4, 0, 2, 2, 1, true, true},   {4, 2, 2, 1, 4, 150.0f, 4, 0, 2, 2, 1, true, true},
  };
  StoredBytes bytes;
  // Default indices: standalone 3, web 3, mobile 2, editor 3.
  bytes.Int32(3).Int32(3).Int32(2).Int32(3);
  for (const QualitySetting& level : expected) AppendStoredLevel(bytes, level);
  EXPECT_EQ(bytes.Bytes(), WriteToBytes(*settings));
  EXPECT_EQ(3, settings->GetCurrentIndex());
  EXPECT_EQ(2, settings->GetDefaultMobileQuality());
}

TEST_F(QualitySettingsTest, CheckConsistencyClampsEveryLevelToTheAllowedValues) {
  struct Case {
    int input;
    int antiAliasing;
    int cascadesAndBlendWeights;
  };
  // Anti-aliasing snaps down to 0, 2, 4 or 8 (3 gives 2, 7 gives 4, 100 gives 8). Cascades and
  // blend weights go to 1, 2 or 4: up to 1 gives 1, and 5 and above give 4.
  const Case cases[] = {{-1, 0, 1}, {0, 0, 1}, {1, 0, 1}, {2, 2, 2}, {3, 2, 2},
                        {4, 4, 4},  {5, 4, 4}, {7, 4, 4}, {8, 8, 4}, {100, 8, 4}};
  for (const Case& c : cases) {
    ManagerPtr<QualitySettings> settings = MakeManager<QualitySettings>();
    for (int level = 0; level < QualitySettings::kLevelCount; ++level) {
      QualitySetting& s = settings->GetQualityForIndex(level);
      s.antiAliasing = c.input;
      s.shadowCascades = c.input;
      s.blendWeights = c.input;
    }
    settings->CheckConsistency();
    for (int level = 0; level < QualitySettings::kLevelCount; ++level) {
      const QualitySetting& s = settings->GetQualityForIndex(level);
      EXPECT_EQ(c.antiAliasing, s.antiAliasing) << c.input;
      EXPECT_EQ(c.cascadesAndBlendWeights, s.shadowCascades) << c.input;
      EXPECT_EQ(c.cascadesAndBlendWeights, s.blendWeights) << c.input;
    }
  }
}

TEST_F(QualitySettingsTest, CheckConsistencyClampsTheRangesAndLeavesTheBools) {
  ManagerPtr<QualitySettings> settings = MakeManager<QualitySettings>();
  QualitySetting& low = settings->GetQualityForIndex(0);
  // Level 0 is below every range and level 5 is above it. Per the checks, -2 lights and -1 vSync
  // rise to 0, 5 shadows fall to 2, 7 anisotropy and 9 texture quality fall to 3, and NaN distance
  // becomes 0; 9 lights and the bools stay.
  low = QualitySetting{-2, -1, -1, -1, 1, -1.0f, 1, -1, -1, 0, -1, true, true};
  QualitySetting& high = settings->GetQualityForIndex(5);
  high = QualitySetting{9, 5, 4, 2, 4, std::numeric_limits<float>::quiet_NaN(), 4, 9, 7, 8, 3, false, true};
  settings->CheckConsistency();
  const QualitySetting& a = settings->GetQualityForIndex(0);
  EXPECT_EQ(0, a.pixelLightCount);
  EXPECT_EQ(0, a.shadows);
  EXPECT_EQ(0, a.shadowResolution);
  EXPECT_EQ(0, a.shadowProjection);
  EXPECT_EQ(0.0f, a.shadowDistance);
  EXPECT_EQ(0, a.textureQuality);
  EXPECT_EQ(0, a.anisotropicTextures);
  EXPECT_EQ(0, a.vSyncCount);
  EXPECT_TRUE(a.softParticles);
  const QualitySetting& b = settings->GetQualityForIndex(5);
  EXPECT_EQ(9, b.pixelLightCount);
  EXPECT_EQ(2, b.shadows);
  EXPECT_EQ(3, b.shadowResolution);
  EXPECT_EQ(1, b.shadowProjection);
  EXPECT_EQ(0.0f, b.shadowDistance);
  EXPECT_EQ(3, b.textureQuality);
  EXPECT_EQ(3, b.anisotropicTextures);
  EXPECT_EQ(2, b.vSyncCount);
  EXPECT_FALSE(b.softParticles);
  // Untouched levels keep their defaults.
  EXPECT_EQ(40.0f, settings->GetQualityForIndex(3).shadowDistance);
}

TEST_F(QualitySettingsTest, TheCurrentLevelComesFromTheMobileDefaultThenFromThePreference) {
  ManagerPtr<QualitySettings> settings = MakeManager<QualitySettings>();
  // Indices 3, 3, 1, 5: the current level follows the mobile 1, not the editor 5.
  ASSERT_TRUE(ReadFromBytes(*settings, WithIndices(3, 3, 1, 5)));
  EXPECT_EQ(1, settings->GetCurrentIndex());
  // Written back, the current level stands under "m_EditorQuality".
  std::vector<uint8_t> written = WriteToBytes(*settings);
  int32_t editor = 0;
  // Offset 12 is the fourth index, the editor's.
  std::memcpy(&editor, written.data() + 12, 4);
  EXPECT_EQ(1, editor);

  // Without a stored preference the current level stays.
  settings->PostLoad(0);
  EXPECT_EQ(1, settings->GetCurrentIndex());
  // Level 1 hands on anisotropy 0 and its texture quality 0 as the texture limit, with reupload
  // set.
  EXPECT_EQ(0, Applied().anisotropy);
  EXPECT_EQ(0, Applied().textureLimit);
  EXPECT_TRUE(Applied().reupload);
  EXPECT_EQ(0, Applied().resolutionRequests);

  // 9 is past the last level and clamps to 5, whose anisotropy is 2.
  StoredPreferences()["KorvoGraphicsQuality"] = 9;
  settings->PostLoad(0);
  EXPECT_EQ(5, settings->GetCurrentIndex());
  EXPECT_EQ(2, Applied().anisotropy);

  StoredPreferences()["KorvoGraphicsQuality"] = -3;
  // -3 clamps to level 0, whose texture quality 1 becomes the texture limit.
  settings->PostLoad(0);
  EXPECT_EQ(0, settings->GetCurrentIndex());
  EXPECT_EQ(1, Applied().textureLimit);
  EXPECT_EQ(0, Applied().resolutionRequests);
}

TEST_F(QualitySettingsTest, ReadingFromAFileClampsTheMobileDefaultAndTheStoredLevels) {
  for (int32_t mobile : {9, -4}) {
    ManagerPtr<QualitySettings> unchecked = MakeManager<QualitySettings>();
    // Reading bytes alone skips the clamp, so the raw 9 or -4 stays current.
    ASSERT_TRUE(ReadFromBytes(*unchecked, WithIndices(3, 3, mobile, 3)));
    EXPECT_EQ(mobile, unchecked->GetCurrentIndex());
    // Until the consistency check the record of the nearest level answers.
    EXPECT_EQ(&unchecked->GetQualityForIndex(mobile), &unchecked->GetCurrent());

    ManagerPtr<QualitySettings> source = MakeManager<QualitySettings>();
    for (int level = 0; level < QualitySettings::kLevelCount; ++level) {
      source->GetQualityForIndex(level).shadows = 5;
      source->GetQualityForIndex(level).antiAliasing = 3;
    }
    std::vector<uint8_t> bytes = WriteToBytes(*source);
    // The bad mobile index goes at offset 8, the third index, over levels whose shadows 5 and
    // anti-aliasing 3 are out of range.
    std::memcpy(bytes.data() + 8, &mobile, sizeof(mobile));

    StoredObjectFile file(ClassID(QualitySettings), bytes);
    QualitySettings* settings = file.Load<QualitySettings>();
    ASSERT_NE(settings, nullptr) << mobile;
    for (int pass = 0; pass < 2; ++pass) {
      // Loading from a file clamps: 9 gives 5 and -4 gives 0, shadows become 2 and anti-aliasing 3
      // becomes 2. The second pass, after a reload, must see the same values.
      EXPECT_EQ(mobile > 0 ? 5 : 0, settings->GetCurrentIndex()) << mobile;
      for (int level = 0; level < QualitySettings::kLevelCount; ++level) {
        EXPECT_EQ(2, settings->GetQualityForIndex(level).shadows) << mobile << " " << level;
        EXPECT_EQ(2, settings->GetQualityForIndex(level).antiAliasing) << mobile << " " << level;
      }
      ASSERT_TRUE(file.Reload(*settings));
    }
  }
}

TEST_F(QualitySettingsTest, TheSurfaceIsRebuiltOnlyWhenAntiAliasingOrVerticalSyncChange) {
  ManagerPtr<QualitySettings> settings = MakeManager<QualitySettings>();
  StoredPreferences()["KorvoGraphicsQuality"] = 1;
  // Level 1 becomes current, with anti-aliasing 0 and vertical sync 0.
  settings->PostLoad(0);
  ASSERT_EQ(1, settings->GetCurrentIndex());

  // Two levels that differ only in pixel lights.
  settings->GetQualityForIndex(0) = settings->GetQualityForIndex(1);
  settings->GetQualityForIndex(0).pixelLightCount = 3;
  // The first argument is the level applied before; a difference only in pixel lights needs no new
  // surface.
  settings->ApplySettings(0, true);
  EXPECT_EQ(0, Applied().resolutionRequests);
  // The flag clear never touches the surface.
  settings->ApplySettings(4, false);
  EXPECT_EQ(0, Applied().resolutionRequests);

  settings->ApplySettings(4, true);  // anti-aliasing 2 before
  EXPECT_EQ(1, Applied().resolutionRequests);
  // Level 0 now differs from level 1 in vertical sync, so applying asks again.
  settings->GetQualityForIndex(0).vSyncCount = 1;
  settings->ApplySettings(0, true);
  EXPECT_EQ(2, Applied().resolutionRequests);
  // With no previous level to compare with, the surface is set up again.
  settings->ApplySettings(-1, true);
  EXPECT_EQ(3, Applied().resolutionRequests);
}

TEST_F(QualitySettingsTest, ApplyingWithoutInstalledFunctionsDoesNothing) {
  SetQualityApplyHost(nullptr);
  ManagerPtr<QualitySettings> settings = MakeManager<QualitySettings>();
  // With no host nothing is recorded, and anisotropy keeps its -1 marker.
  settings->ApplySettings(-1, true);
  EXPECT_EQ(-1, Applied().anisotropy);
  EXPECT_EQ(0, Applied().resolutionRequests);
}

TEST_F(QualitySettingsTest, TypeTreeFlagsMarkTheNodesButNotTheirFields) {
  ManagerPtr<QualitySettings> settings = MakeManager<QualitySettings>();
  TypeTree tree;
  GenerateTypeTree(*settings, &tree);
  EXPECT_EQ(3u, OwnMetaFlags(tree));
  // Ten children: the four indices, then the six level records.
  ASSERT_EQ(10u, tree.m_Children.size());
  int index = 0;
  for (const TypeTree& field : tree.m_Children) {
    if (index++ < 4) {
      EXPECT_EQ(0x800u, field.m_MetaFlag) << field.m_Name;
      continue;
    }
    EXPECT_EQ("QualitySetting", field.m_Type);
    // Level nodes carry their own flags plus the child-alignment bit; among the members only
    // softVegetation differs.
    EXPECT_EQ(0x802u | kMetaChildAligns, field.m_MetaFlag) << field.m_Name;
    for (const TypeTree& member : field.m_Children) {
      const uint32_t expected = member.m_Name == "softVegetation" ? 0x801u : 0x800u;
      EXPECT_EQ(expected, OwnMetaFlags(member)) << member.m_Name;
    }
    // Ten integers and one float make 44 bytes and the two bools add 2, giving 46; the padding
    // after the bools is left out.
    EXPECT_EQ(kMetaAlignAfter, FindTypeTreeNodeByPath(field, "softVegetation")->m_MetaFlag & kMetaAlignAfter);
    // The sum of the members; padding does not count.
    EXPECT_EQ(46, field.m_ByteSize);
  }
}

}  // namespace
