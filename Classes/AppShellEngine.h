#pragma once
// The engine entry points the application shell calls (the player, touch
// input, motion, the keyboard, the screen manager, the player settings and
// the graphics device), behind one interface, so that the shell's sequences
// can be followed call by call without an engine. The player's binding
// (EngineShellBindings.cpp) forwards each one to the engine. Main thread.
#include <string>

#include "Platform/Shell/Touch.h"

class AppShellEngine {
 public:
  virtual ~AppShellEngine() = default;

  // The player. KorvoStartEngine returns only on success; on failure the
  // process has ended.
  virtual void KorvoStartEngine(const std::string& bundlePath) = 0;
  virtual void UpdateMotionAndTouches() = 0;
  // The movie players' frame (delayed starts, ends), paused or not.
  virtual void UpdateMoviePlayback() = 0;
  virtual void PlayerStep() = 0;
  virtual void PlayerPause(bool paused) = 0;
  virtual void PlayerShutdown() = 0;

  // Input: touches with the event's allTouches, one accelerometer sample,
  // the keyboard around interface rotations.
  virtual void ProcessTouches(const shell::TouchSet& touches, const shell::TouchSet& allTouches) = 0;
  virtual void SetAcceleration(float x, float y, float z, double timestamp) = 0;
  virtual void InitKeyboard() = 0;
  virtual void KeyboardWillRotate() = 0;
  virtual void KeyboardDidRotate() = 0;

  // The screen manager: the requested orientation (5 automatic), the
  // orientation the view now shows, whether a mask bit may be rotated to.
  virtual int GetScreenOrientation() = 0;
  virtual void RequestScreenOrientation(int orientation) = 0;
  virtual bool IsOrientationEnabled(int bit) = 0;

  // The player settings.
  virtual bool GetUseOSAutorotation() = 0;
  virtual bool GetUse32BitDisplayBuffer() = 0;
  virtual int GetTargetResolution() = 0;

  // Graphics: only API 1 exists; glFinish through the device; the surface
  // extensions probe; the wanted sample count (defaultSamples until the
  // player is ready).
  virtual bool IsGLESAPISupported(int api) = 0;
  virtual void FinishRendering() = 0;
  virtual void QueryFramebufferExtensions() = 0;
  virtual int GetAntiAliasingSamples(int defaultSamples) = 0;
};
