/*
 * Tests BuildSettings: how VersionStringToNumber packs version text, how levels read from a stored
 * record are found by index and by scene name, the layout of the defaults, and the accessor that
 * reads the manager from the manager context. StoredBuildSettings writes the same stored form the
 * manager reads and writes.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Tests/Settings/SettingsTestHelpers.h"

namespace {

struct VersionCase {
  const char* text;
  uint32_t number;
};

TEST(BuildSettingsTests, VersionStringToNumberPacksTheTextAsHexDigits) {
  // Each part goes in as decimal digits read as hex. Example: "10.2.3b12" gives 10, 2, 3, the
  // letter code 6 for b, then 012. A missing letter counts as 8, like f, and a is 4; missing parts
  // are 0.
  const VersionCase cases[] = {
      {"3.4.1f5", 0x03418005u},
      {"1.6.0", 0x01608000u},
      {"2.7a1", 0x02704001u},
      {"3", 0x03008000u},
      {"3.4.1", 0x03418000u},
      {"10.2.3b12", 0x10236012u},
      {"19.0", 0x19008000u},
      {"", 0u},
      // Letters without a code add nothing; d counts below a, f and r alike.
      {"4.0.0x7", 0x04000007u},
      {"4.0d2", 0x04002002u},
      {"4.0R", 0x04008000u},
      {"4.0.0f123", 0x04008123u},
      // A trailing "." is the end of the text; a fourth part is not read.
      {"3.", 0x03008000u},
      {"3.4.", 0x03408000u},
      {"3.4.1.2", 0x03410002u},
  };
  for (const VersionCase& c : cases) EXPECT_EQ(c.number, VersionStringToNumber(c.text)) << c.text;
  EXPECT_GT(VersionStringToNumber("3.4.1f5"), VersionStringToNumber("2.7a1"));
  // The letter code sits above the number, so f1 ranks above b3.
  EXPECT_GT(VersionStringToNumber("2.7f1"), VersionStringToNumber("2.7b3"));
}

// The stored image of a build settings record.
std::vector<uint8_t> StoredBuildSettings(const std::vector<std::string>& levels, const std::string& version) {
  StoredBytes bytes;
  bytes.Int32(static_cast<int32_t>(levels.size()));
  for (const std::string& level : levels) bytes.String(level);
  // Four flags, then alignment to 4, before the version text; the flag values here differ from the
  // defaults on purpose of nothing, only the layout is read.
  bytes.Bool(true).Bool(false).Bool(true).Bool(false).Align();
  bytes.String(version);
  return bytes.Bytes();
}

class BuildSettingsLevels : public ::testing::Test {
 protected:
  ManagerPtr<BuildSettings> Load(const std::vector<std::string>& levels, const std::string& version = "3.4.1f5") {
    ManagerPtr<BuildSettings> settings = MakeManager<BuildSettings>();
    EXPECT_TRUE(ReadFromBytes(*settings, StoredBuildSettings(levels, version)));
    // Loading is completed with PostLoad before any query, as for a manager read from a file.
    settings->PostLoad(0);
    return settings;
  }
};

TEST_F(BuildSettingsLevels, ABuildWithoutLevelsStillHasLevelZero) {
  ManagerPtr<BuildSettings> settings = Load({});
  EXPECT_EQ(1, settings->GetLevelCount());
  EXPECT_EQ("", settings->GetLevelName(0));
  // Level 0 always uses the file name "mainData", even for an empty level list.
  EXPECT_EQ("mainData", settings->GetLevelFileName(0));
  EXPECT_EQ(0, settings->FindLevelIndex(""));
}

TEST_F(BuildSettingsLevels, LevelsAreFoundByIndexAndByCaseInsensitiveSceneName) {
  ManagerPtr<BuildSettings> settings = Load({"Scenes/Menu.scene", "Scenes/Sub/Game.scene", "Scenes/End.scene"});
  EXPECT_EQ(3, settings->GetLevelCount());
  EXPECT_EQ("mainData", settings->GetLevelFileName(0));
  EXPECT_EQ("level0", settings->GetLevelFileName(1));
  EXPECT_EQ("level1", settings->GetLevelFileName(2));
  // Index n above 0 gives "level" followed by n - 1; indices out of range give an empty text.
  EXPECT_EQ("", settings->GetLevelFileName(3));
  EXPECT_EQ("", settings->GetLevelFileName(-1));
  EXPECT_EQ(1, settings->FindLevelIndex("GAME"));
  EXPECT_EQ(0, settings->FindLevelIndex("menu"));
  // Names match only without folders and extension, so a name with a folder part finds nothing.
  EXPECT_EQ(-1, settings->FindLevelIndex("Sub/Game"));
  EXPECT_EQ(-1, settings->FindLevelIndex("Options"));
  EXPECT_EQ("End", settings->GetLevelName(2));
  EXPECT_EQ("", settings->GetLevelName(3));
  EXPECT_EQ("", settings->GetLevelName(-1));
}

TEST_F(BuildSettingsLevels, SceneNamesDropFoldersAndOnlyTheLastExtension) {
  ManagerPtr<BuildSettings> settings = Load({"Scenes/Set.2/Menu", "Scenes/Menu.old.scene", "Intro.scene"});
  EXPECT_EQ("Menu", settings->GetLevelName(0));
  // Only the last extension is dropped, so "Menu.old.scene" keeps "Menu.old".
  EXPECT_EQ("Menu.old", settings->GetLevelName(1));
  EXPECT_EQ("Intro", settings->GetLevelName(2));
  EXPECT_EQ(1, settings->FindLevelIndex("menu.OLD"));
}

TEST_F(BuildSettingsLevels, TheVersionNumberFollowsTheLoadedVersionText) {
  EXPECT_EQ(0x03418005, Load({}, "3.4.1f5")->GetVersionNumber());
  EXPECT_EQ(0x19008000, Load({}, "19.0")->GetVersionNumber());
}

TEST(BuildSettingsTests, DefaultsAreStoredInTheirLayout) {
  ManagerPtr<BuildSettings> settings = MakeManager<BuildSettings>();
  EXPECT_EQ("1.6.0", settings->GetVersion());
  EXPECT_EQ(0x01608000, settings->GetVersionNumber());
  // A fresh manager already went through PostLoad, which gives it level 0.
  StoredBytes expected;
  // The defaults write one empty level, four true flags and "1.6.0".
  expected.Int32(1).String("").Bool(true).Bool(true).Bool(true).Bool(true).Align().String("1.6.0");
  EXPECT_EQ(expected.Bytes(), WriteToBytes(*settings));
}

TEST(BuildSettingsTests, TheAccessorFindsTheManagerOfSlotEleven) {
  ManagerPtr<BuildSettings> settings = MakeManager<BuildSettings>();
  EXPECT_EQ(nullptr, GetBuildSettings());
  SetManagerPtrInContext(ManagerContext::kBuildSettings, settings.get());
  EXPECT_EQ(settings.get(), GetBuildSettings());
  // Releasing the manager also clears its context slot, so the accessor returns null again.
  settings.reset();
  EXPECT_EQ(nullptr, GetBuildSettings());
}

}  // namespace
