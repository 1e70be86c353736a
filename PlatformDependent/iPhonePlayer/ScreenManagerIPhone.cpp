/*
 * Adapts the base screen manager to the device. Requested resolutions are turned to suit the
 * current orientation, passed to the screen-size listener and saved in the player preferences. The
 * sleep timeout maps onto the screen-can-darken flag.
 */
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include <algorithm>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/ScreenSizeListener.h"

bool ScreenManagerIPhone::SetResolution(int width, int height, bool, int) {
  switch (GetScreenOrientation()) {
    case kPortrait:
    case kPortraitUpsideDown:
      // Example: 480x320 requested in portrait becomes 320x480; in landscape, 320x480 becomes
      // 480x320.
      SetSize(std::min(width, height), std::max(width, height));
      break;
    case kLandscapeLeft:
    case kLandscapeRight:
      SetSize(std::max(width, height), std::min(width, height));
      break;
    default:
      break;
  }
  // The listener hears the size even when the orientation left it unchanged.
  GetScreenSizeListener().ScreenSizeApplied(GetWidth(), GetHeight());
  PlayerPrefs::SetInt("Screenmanager Resolution Width", GetWidth());
  PlayerPrefs::SetInt("Screenmanager Resolution Height", GetHeight());
  PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", IsFullScreen() ? 1 : 0);
  return true;
}

// Only 15 or 0 comes back, whatever timeout was set.
float ScreenManagerIPhone::GetSleepTimeout() const { return GetScreenCanDarken() ? 15.0f : 0.0f; }

void ScreenManagerIPhone::SetSleepTimeout(float seconds) { SetScreenCanDarken(seconds != 0.0f); }

void ScreenManagerIPhone::SetScreenOrientation(ScreenOrientation orientation) {
  if (orientation == GetScreenOrientation() || orientation > kAutoRotation) return;
  ScreenManager::SetScreenOrientation(orientation);
  // Re-applying the current size after storing the orientation swaps the sides for it; 60 fills
  // the ignored refresh rate.
  SetResolution(GetWidth(), GetHeight(), true, 60);
}

void CreateScreenManager() { SetScreenManager(new ScreenManagerIPhone); }

void ReleaseScreenManager() { SetScreenManager(nullptr); }
