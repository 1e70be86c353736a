#pragma once
// The screen manager the player creates: orientation turns swap the size
// between portrait and landscape, every applied resolution is written to the
// player preferences, and the sleep timeout is the shell's idle timer.
#include "Runtime/Graphics/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager {
 public:
  // Portrait orientations give the smaller side as width, landscape ones the
  // larger; other orientations keep the size. Tells the screen-size
  // listener the size (the player's makes it the render manager's window).
  // Writes "Screenmanager Resolution Width", "Screenmanager Resolution
  // Height" and "Screenmanager Is Fullscreen mode". Always true.
  bool SetResolution(int width, int height, bool fullScreen, int refreshRate) override;
  Resolution GetCurrentResolution() const override { return Resolution{GetWidth(), GetHeight(), 60}; }
  // 15 s while the screen may darken, else 0.
  float GetSleepTimeout() const override;
  // Any non-zero timeout lets the screen darken.
  void SetSleepTimeout(float seconds) override;
  // A new orientation up to 5 is stored and the size re-applied for it;
  // the one shown or anything above 5 changes nothing.
  void SetScreenOrientation(ScreenOrientation orientation) override;
};

// Makes a ScreenManagerIPhone the global screen manager.
void CreateScreenManager();
// Deletes the global screen manager.
void ReleaseScreenManager();
