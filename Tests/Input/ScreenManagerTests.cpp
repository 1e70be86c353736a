// The player's screen manager: orientation turns, the resolution
// preferences, the requested orientation and the sleep timeout.
#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Tests/Input/InputTestEnvironment.h"

namespace {

// Keys under which the screen manager stores its resolution in PlayerPrefs; the tests delete them
// and check whether they are written again.
constexpr const char* kWidthKey = "Screenmanager Resolution Width";
constexpr const char* kHeightKey = "Screenmanager Resolution Height";
constexpr const char* kFullscreenKey = "Screenmanager Is Fullscreen mode";

class ScreenManagerTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    CreateScreenManager();
    SetScreenSize(320, 480);
  }
  void TearDown() override {
    ReleaseScreenManager();
    // Releasing the screen manager is expected to clear the global pointer.
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    ShellFixture::TearDown();
  }
  // Deleting the keys first lets a test tell whether a call wrote them again.
  static void ForgetResolutionPreferences() {
    for (const char* key : {kWidthKey, kHeightKey, kFullscreenKey}) PlayerPrefs::DeleteKey(key);
  }
  static bool ResolutionPreferencesWritten() {
    return PlayerPrefs::HasKey(kWidthKey) && PlayerPrefs::HasKey(kHeightKey) && PlayerPrefs::HasKey(kFullscreenKey);
  }
  void ExpectSize(int width, int height) {
    EXPECT_EQ(GetScreenManager().GetWidth(), width);
    EXPECT_EQ(GetScreenManager().GetHeight(), height);
  }
};

TEST_F(ScreenManagerTest, TurningTheScreenSwapsTheSizeAndWritesThePreferences) {
  ScreenManager& screen = GetScreenManager();
  ASSERT_EQ(screen.GetScreenOrientation(), kPortrait);
  ExpectSize(320, 480);

  // Portrait to landscape swaps 320 x 480 to 480 x 320, and the new size and a fullscreen flag of
  // 0 are written.
  RequestScreenOrientation(kLandscapeLeft);
  EXPECT_EQ(screen.GetScreenOrientation(), kLandscapeLeft);
  ExpectSize(480, 320);
  EXPECT_EQ(PlayerPrefs::GetInt(kWidthKey, -1), 480);
  EXPECT_EQ(PlayerPrefs::GetInt(kHeightKey, -1), 320);
  EXPECT_EQ(PlayerPrefs::GetInt(kFullscreenKey, -1), 0);

  ForgetResolutionPreferences();
  RequestScreenOrientation(kLandscapeRight);  // landscape to landscape: same size, written again
  ExpectSize(480, 320);
  EXPECT_TRUE(ResolutionPreferencesWritten());

  RequestScreenOrientation(kPortraitUpsideDown);
  ExpectSize(320, 480);
  EXPECT_EQ(PlayerPrefs::GetInt(kWidthKey, -1), 320);
  EXPECT_EQ(PlayerPrefs::GetInt(kFullscreenKey, -1), 0);
}

TEST_F(ScreenManagerTest, TheRenderManagerTakesTheTurnedSizeAsItsWindow) {
  // A bare RenderManager in its slot is enough for the orientation change to pass it the turned
  // size as both window rectangles.
  Object* object = Object::CreateInstance(ClassID(RenderManager));
  ASSERT_NE(object, nullptr);
  object->Reset();
  RenderManager& renderManager = *static_cast<RenderManager*>(object);
  SetManagerPtrInContext(ManagerContext::kRenderManager, object);

  RequestScreenOrientation(kLandscapeLeft);
  EXPECT_EQ(renderManager.GetWindowRect(), Rectf(0, 0, 480, 320));
  EXPECT_EQ(renderManager.GetSecondaryWindowRect(), Rectf(0, 0, 480, 320));
  RequestScreenOrientation(kPortrait);
  EXPECT_EQ(renderManager.GetWindowRect(), Rectf(0, 0, 320, 480));

  // The slot is cleared before the object is destroyed, so the context never points at a destroyed
  // manager.
  SetManagerPtrInContext(ManagerContext::kRenderManager, nullptr);
  DestroySingleObject(object);
}

TEST_F(ScreenManagerTest, TheShownOrientationAndUnknownOnesChangeNothing) {
  ForgetResolutionPreferences();
  // None of these values changes the orientation, the size or the stored preferences.
  for (int orientation : {1, 6, 9}) {
    SCOPED_TRACE(orientation);
    RequestScreenOrientation(static_cast<ScreenOrientation>(orientation));
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), kPortrait);
    ExpectSize(320, 480);
    EXPECT_FALSE(ResolutionPreferencesWritten());
  }
}

TEST_F(ScreenManagerTest, RequestedAndShownOrientationsAreApart) {
  ScreenManager& screen = GetScreenManager();
  // The requested orientation is kept apart from the shown one: the screen still shows portrait,
  // while the free GetScreenOrientation returns the request.
  screen.SetRequestedOrientation(kAutoRotation);  // what the script setter does
  EXPECT_EQ(screen.GetScreenOrientation(), kPortrait);
  EXPECT_EQ(GetScreenOrientation(), kAutoRotation);

  // Allowed orientations form a bit mask: 1 | 4 | 8 = 13, and clearing 1 leaves 4 | 8 = 12.
  screen.SetAllowedOrientation(1, true);
  screen.SetAllowedOrientation(4, true);
  screen.SetAllowedOrientation(8, true);
  screen.SetAllowedOrientation(1, false);
  EXPECT_EQ(screen.GetAllowedOrientations(), 12);
  EXPECT_FALSE(IsOrientationEnabled(1));
  EXPECT_TRUE(IsOrientationEnabled(4));
}

TEST_F(ScreenManagerTest, PendingResolutionIsAppliedOnceAtTheFrameEnd) {
  ScreenManager& screen = GetScreenManager();
  ForgetResolutionPreferences();
  // The request is only recorded: the size stays 320 x 480 until Update applies it.
  screen.RequestSetResolution(640, 960, true, 30);
  ExpectSize(320, 480);
  screen.Update();
  ExpectSize(640, 960);
  EXPECT_EQ(PlayerPrefs::GetInt(kHeightKey, -1), 960);
  // Although true was passed, IsFullScreen reads false after the update.
  EXPECT_FALSE(screen.IsFullScreen());
  ForgetResolutionPreferences();
  // The request was used up, so a second Update writes nothing again.
  screen.Update();
  EXPECT_FALSE(ResolutionPreferencesWritten());

  const ScreenManager::Resolution current = screen.GetCurrentResolution();
  EXPECT_EQ(current.width, 640);
  // The current resolution reports a refresh rate of 60, not the 30 that was requested.
  EXPECT_EQ(current.refreshRate, 60);
}

TEST_F(ScreenManagerTest, SleepTimeoutFollowsTheIdleTimer) {
  ScreenManager& screen = GetScreenManager();
  // The default is 15 s. A timeout of 0 disables the idle timer; any other value turns it back on
  // and reads back as 15, not the value given.
  EXPECT_EQ(screen.GetSleepTimeout(), 15.0f);
  screen.SetSleepTimeout(0.0f);
  EXPECT_TRUE(m_Shell->IsIdleTimerDisabled());
  EXPECT_EQ(screen.GetSleepTimeout(), 0.0f);
  screen.SetSleepTimeout(2.5f);
  EXPECT_FALSE(m_Shell->IsIdleTimerDisabled());
  EXPECT_EQ(screen.GetSleepTimeout(), 15.0f);
}

TEST(ScreenManagerBase, AnswersAsAScreenNothingChanges) {
  // The base class refuses SetResolution, reports a refresh rate of 0 and no resolutions, and
  // simply stores size, focus and orientation.
  ScreenManager base;
  base.SetSize(100, 200);
  EXPECT_FALSE(base.SetResolution(1, 2, true, 60));
  EXPECT_EQ(base.GetCurrentResolution().refreshRate, 0);
  EXPECT_TRUE(base.GetResolutions().empty());
  EXPECT_TRUE(base.GetShowCursor());
  base.SetIsFocused(false);
  EXPECT_FALSE(base.GetIsFocused());
  base.SetScreenOrientation(kLandscapeLeft);
  EXPECT_EQ(base.GetScreenOrientation(), kLandscapeLeft);
  EXPECT_EQ(base.GetWidth(), 100);
}

}  // namespace
