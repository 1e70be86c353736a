#pragma once
// Installed by: Runtime/Misc/PlayerHosts.cpp (InstallPlayerHosts; the listener is PlayerScreenSizeListener of Runtime/Misc/PlayerGraphics.cpp).
// Who hears of the sizes the screen manager applies (orientation turns,
// resolution requests). The player installs the listener that makes each
// size the render manager's window; until then the neutral one hears
// nothing. Main thread.
class ScreenSizeListener {
 public:
  virtual ~ScreenSizeListener() = default;
  // The screen manager's new size in pixels.
  virtual void ScreenSizeApplied(int width, int height) {
    (void)width;
    (void)height;
  }
};

// The installed listener (never null: the neutral one when none is installed).
ScreenSizeListener& GetScreenSizeListener();
// Installs the listener (not owned); null restores the neutral one.
void SetScreenSizeListener(ScreenSizeListener* listener);
