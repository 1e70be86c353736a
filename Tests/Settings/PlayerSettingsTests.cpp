/*
 * Tests player settings: the default stored image, clamping of the rendering path on read and
 * reload, one autorotation flag per orientation, and the report for an orientation outside 0 to 3.
 * StoredPlayerSettings builds images in the type tree's field order, varying only the rendering
 * path, the four autorotation flags and the music override.
 */
#include <gtest/gtest.h>

#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Settings/SettingsTestHelpers.h"

namespace {

// Defaults match what a new manager writes, so changing one value gives an image that differs only
// there.
struct StoredPlayerValues {
  int32_t renderingPath = 1;
  bool autorotate[4] = {true, true, true, true};
  bool overrideIPodMusic = false;
};

// The stored image of a player settings record with empty names.
std::vector<uint8_t> StoredPlayerSettings(const StoredPlayerValues& values) {
  StoredBytes bytes;
  bytes.Bool(false).Align();
  // Screen orientation 0, target device 2, platform 1, resolution 0, then padding.
  bytes.Int32(0).Int32(2).Int32(1).Int32(0).Align();
  bytes.String("").Align().String("").Align();
  // Screen 1024 x 768, web 600 x 450, the rendering path, then the resolution dialog setting 1.
  bytes.Int32(1024).Int32(768).Int32(600).Int32(450).Int32(values.renderingPath).Int32(1);
  // Portrait, upside-down portrait, landscape right and landscape left, in that order.
  for (bool allowed : values.autorotate) bytes.Bool(allowed);
  bytes.Bool(true).Bool(false).Align();
  // Full screen, dashboard alpha, run in background and single-screen capture off, then the music
  // override, the player log and one more flag on.
  bytes.Bool(false).Bool(false).Bool(false).Bool(false).Bool(values.overrideIPodMusic).Bool(true).Bool(true).Align();
  bytes.Bool(true).Bool(true).Bool(true).Bool(true).Bool(true).Align();
  return bytes.Bytes();
}

TEST(PlayerSettingsTests, DefaultsAreStoredInTheirLayout) {
  ManagerPtr<PlayerSettings> settings = MakeManager<PlayerSettings>();
  EXPECT_EQ(StoredPlayerSettings(StoredPlayerValues()), WriteToBytes(*settings));
  EXPECT_EQ(0, settings->GetDefaultScreenOrientation());
  EXPECT_EQ(1, settings->GetRenderingPath());
  EXPECT_TRUE(settings->GetUseOSAutorotation());
  EXPECT_FALSE(settings->GetUse32BitDisplayBuffer());
  EXPECT_FALSE(settings->GetRunInBackground());
  EXPECT_EQ("", settings->GetAbsoluteURL());
  EXPECT_EQ("", settings->GetSrcValue());
}

TEST(PlayerSettingsTests, TheRenderingPathIsKeptWithinZeroToTwoWhenReadOrReloaded) {
  // Pairs of stored and expected path: 7 clamps to 2, -3 to 0, and 0 and 2 stay.
  const int32_t cases[][2] = {{7, 2}, {-3, 0}, {0, 0}, {2, 2}};
  for (const auto& c : cases) {
    StoredPlayerValues values;
    values.renderingPath = c[0];
    StoredObjectFile file(ClassID(PlayerSettings), StoredPlayerSettings(values));
    PlayerSettings* settings = file.Load<PlayerSettings>();
    ASSERT_NE(settings, nullptr) << c[0];
    EXPECT_EQ(c[1], settings->GetRenderingPath()) << c[0];
    // Reloading the same bytes clamps again, so the value holds.
    ASSERT_TRUE(file.Reload(*settings));
    EXPECT_EQ(c[1], settings->GetRenderingPath()) << c[0];
  }
}

TEST(PlayerSettingsTests, EachOrientationAnswersItsOwnAutorotationFlag) {
  for (int orientation = 0; orientation < 4; ++orientation) {
    ManagerPtr<PlayerSettings> settings = MakeManager<PlayerSettings>();
    StoredPlayerValues values;
    // Clears only the asked orientation's flag; setting the music override too shows whether a
    // neighbouring bool is read in the wrong place.
    values.autorotate[orientation] = false;
    values.overrideIPodMusic = true;
    ASSERT_TRUE(ReadFromBytes(*settings, StoredPlayerSettings(values)));
    EXPECT_TRUE(settings->GetOverrideIPodMusic());
    for (int asked = 0; asked < 4; ++asked)
      EXPECT_EQ(asked != orientation, settings->GetAutorotationAllowed(asked)) << orientation << " " << asked;
  }
}

TEST(PlayerSettingsTests, AnOrientationOutsideTheFourReportsAndAnswersFalse) {
  ManagerPtr<PlayerSettings> settings = MakeManager<PlayerSettings>();
  for (int orientation : {-1, 4, 5}) {
    ConsoleCapture capture;
    EXPECT_FALSE(settings->GetAutorotationAllowed(orientation));
    // Each report also carries a source file and line suffix.
    EXPECT_NE(std::string::npos, capture.Text().find("orientation out of range")) << orientation;
    EXPECT_NE(std::string::npos, capture.Text().find("(Filename: Runtime/Misc/ProjectSettings Line: ")) << capture.Text();
  }
}

}  // namespace
