#pragma once
// The player's engine lifecycle host: the player's class list, the
// platform's screen manager among the engine singletons, and lightmaps over
// the current LightmapSettings (appending keeps the 254 limit). Exposed so
// that a test process whose classes are already registered can keep
// everything but the class registration.
#include "Runtime/Misc/EngineLifecycleHost.h"

class PlayerLifecycleHost : public EngineLifecycleHost {
 public:
  void RegisterPlayerClasses() override;
  void CreateEngineSingletons() override;
  void DestroyGUIClipAndScreenManager() override;
  int LightmapCount(Object* lightmapSettings) override;
  void AppendLightmaps(Object* from) override;
  void InitializeShaderGlobals() override;
  void LoadDefaultShader() override;
  void CleanupShaderGlobals() override;
};
