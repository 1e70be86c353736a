#pragma once
// Installed by: Classes/EngineShellBindings.cpp (InstallAppShellHosts).
// What the touch input and the on-screen keyboard ask of the app shell: the
// screen's content scale, the OpenGL ES view's multiple-touch flag, the root
// view controller's view (which hosts the keyboard's editor and toolbar),
// the application frame beside the main screen's bounds, and the device's
// orientation notifications. The app shell installs its implementation at
// start-up; until then the neutral one answers: scale 1, no OpenGL ES view,
// the shell's key window as the root view, frame and bounds both the screen
// manager's size, and an orientation that is only recorded. Main thread.
#include "Platform/Shell/Application.h"

class InputShellHost {
 public:
  virtual ~InputShellHost() = default;

  // Points to pixels.
  virtual float GetScreenScale() { return 1.0f; }
  // Sets the flag on the OpenGL ES view of the main window; false when the
  // window has no such view.
  virtual bool SetGLViewMultipleTouchEnabled(bool enabled) {
    (void)enabled;
    return false;
  }
  // Adds the view as the topmost subview of the root view controller's view.
  virtual void AddSubviewToRootView(shell::View& view);
  // The application frame (the screen less the status bar) and the main
  // screen's bounds, in points.
  virtual shell::Rect GetApplicationFrame();
  virtual shell::Rect GetMainScreenBounds() { return GetApplicationFrame(); }

  // The device (0 unknown .. 6 face down) and its orientation notifications.
  virtual bool IsGeneratingDeviceOrientationNotifications() { return m_Generating; }
  virtual void BeginGeneratingDeviceOrientationNotifications() { m_Generating = true; }
  virtual void EndGeneratingDeviceOrientationNotifications() { m_Generating = false; }
  virtual int GetDeviceOrientation() { return m_Orientation; }
  // The neutral host's device turns only when told (tests).
  void SetNeutralDeviceOrientation(int orientation) { m_Orientation = orientation; }

 private:
  bool m_Generating = false;
  int m_Orientation = 0;
};

// The installed host (never null); null restores the neutral one.
InputShellHost& GetInputShellHost();
void SetInputShellHost(InputShellHost* host);
