#pragma once
// The player's engine lifecycle host: the player's class list, the
// platform's screen manager among the engine singletons, lightmaps over
// the current LightmapSettings (appending keeps the 254 limit), the delayed
// calls of a completed level load, and the application's folders named
// after the product. Exposed so
// that a test process whose classes are already registered can keep
// everything but the class registration. Also the player's screen-size
// listener and time-manager clock, which InstallPlayerHosts installs with
// the rest.
#include "PlatformDependent/iPhonePlayer/ScreenSizeListener.h"
#include "Runtime/Input/TimeManagerClock.h"
#include "Runtime/Misc/EngineLifecycleHost.h"

class PlayerLifecycleHost : public EngineLifecycleHost {
 public:
  void RegisterPlayerClasses() override;
  void CreateEngineSingletons() override;
  void DestroyGUIClipAndScreenManager() override;
  void DestroyRenderBufferAndGUIManagers() override;
  void ResetAfterLevelLoad() override;
  void FlushTextMeshes() override;
  void ReleaseRenderingObjects() override;
  int LightmapCount(Object* lightmapSettings) override;
  void AppendLightmaps(Object* from) override;
  void InitializeShaderGlobals() override;
  void LoadDefaultShader() override;
  void CleanupShaderGlobals() override;
  void RunLevelLoadDelayedCalls() override;
  void PlayerSettingsLoaded() override;
};

// The player's screen-size listener: every size the screen manager applies
// becomes the render manager's window rectangle. Exposed so that a test can
// install it beside the screen manager alone.
class PlayerScreenSizeListener : public ScreenSizeListener {
 public:
  void ScreenSizeApplied(int width, int height) override;
};

// The time manager's clock: the platform's seconds since start-up, and its
// sleep (none on a simulated clock).
class PlayerTimeManagerClock : public TimeManagerClock {
 public:
  double GetTimeSinceStartup() const override;
  void Sleep(double seconds) const override;
};
