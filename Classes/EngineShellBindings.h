#pragma once
// The player's side of the shell's seams: every engine entry point the shell
// calls, forwarded to the engine, and the hosts through which the player,
// the graphics device and touch input reach the shell. Main thread.
#include "Classes/AppShellEngine.h"

class AppController;

class EngineShellBindings : public AppShellEngine {
 public:
  void KorvoStartEngine(const std::string& bundlePath) override;
  void UpdateMotionAndTouches() override;
  void UpdateMoviePlayback() override;
  void PlayerStep() override;
  void PlayerPause(bool paused) override;
  void PlayerShutdown() override;
  void ProcessTouches(const shell::TouchSet& touches, const shell::TouchSet& allTouches) override;
  void SetAcceleration(float x, float y, float z, double timestamp) override;
  void InitKeyboard() override;
  void KeyboardWillRotate() override;
  void KeyboardDidRotate() override;
  int GetScreenOrientation() override;
  void RequestScreenOrientation(int orientation) override;
  bool IsOrientationEnabled(int bit) override;
  // Without player settings: OS autorotation off, 16-bit colour, target
  // resolution 0 (the settings' defaults).
  bool GetUseOSAutorotation() override;
  bool GetUse32BitDisplayBuffer() override;
  int GetTargetResolution() override;
  bool IsGLESAPISupported(int api) override { return api == 1; }
  void FinishRendering() override;
  void QueryFramebufferExtensions() override;
  int GetAntiAliasingSamples(int defaultSamples) override;
};

// Installs the hosts that answer for the shell (the player's window and
// present callbacks, touch input's screen scale and root view) over
// controller; null removes them. controller must outlive the installation.
void InstallAppShellHosts(AppController* controller);
