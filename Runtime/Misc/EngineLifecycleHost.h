#pragma once
// Installed by: Runtime/Misc/PlayerHosts.cpp (InstallPlayerHosts).
// What start-up, level loading and shutdown ask of the subsystems above the
// settings layer: the generated class registration, the render-buffer,
// screen and GUI singletons, the shader library, renderers and lightmaps,
// delayed calls and the managed heap. Those subsystems' side installs the
// implementation; until then the neutral answers below apply: every step
// does nothing and there are no lightmaps. Main thread.
#include <cstdint>

class Object;

class EngineLifecycleHost {
 public:
  virtual ~EngineLifecycleHost() = default;

  // The generated registration of every player class (before the registry is
  // completed).
  virtual void RegisterPlayerClasses() {}
  // Creates the render-buffer manager, screen manager, GUI manager and GUI
  // clip state, in this order. Clean-up destroys them in two halves, with the
  // job scheduler's end between them: first the render-buffer manager and
  // the GUI manager, then the GUI clip state and the screen manager.
  virtual void CreateEngineSingletons() {}
  virtual void DestroyRenderBufferAndGUIManagers() {}
  virtual void DestroyGUIClipAndScreenManager() {}
  // The shader library's global state; the default shader.
  virtual void InitializeShaderGlobals() {}
  virtual void CleanupShaderGlobals() {}
  virtual void LoadDefaultShader() {}
  // Text-mesh flush, render textures released, graphics state invalidated,
  // managed heap collected, particles and dirty renderers updated.
  virtual void ResetAfterLevelLoad() {}
  // Culler flush before the scene is destroyed.
  virtual void FlushCuller() {}
  // The text-mesh cache flushed (the first step of clean-up).
  virtual void FlushTextMeshes() {}
  // Everything that must go before the objects are deleted at shutdown (the
  // shared renderer transform, text meshes, render buffers, the current
  // shader pass).
  virtual void ReleaseRenderingObjects() {}
  // Disposes of a run-time material still alive at the very end; false
  // leaves it to be deleted with the other objects.
  virtual bool CleanupMaterial(Object* material) { (void)material; return false; }
  // The delayed calls registered for the end of level loading (mask 16).
  virtual void RunLevelLoadDelayedCalls() {}
  // The player settings (slot 0) are loaded and nothing has read the
  // preferences yet: the application's folders can follow its product name.
  virtual void PlayerSettingsLoaded() {}
  // Lightmaps: the number in a LightmapSettings (null: the current one),
  // appending one settings' lightmaps to the current one.
  virtual int LightmapCount(Object* lightmapSettings) { (void)lightmapSettings; return 0; }
  virtual void AppendLightmaps(Object* from) { (void)from; }
  // The lightmap index byte of a renderer, null for anything else.
  virtual uint8_t* RendererLightmapIndex(Object* object) { (void)object; return nullptr; }
  // Sends "ShiftLightmapIndex" (offset) when the object is a script
  // behaviour running the given script.
  virtual void ShiftScriptLightmapIndex(Object* object, Object* script, int offset) {
    (void)object;
    (void)script;
    (void)offset;
  }
};

// The installed host (never null: the neutral host when none is installed).
EngineLifecycleHost& GetEngineLifecycleHost();
// Installs the host (not owned); null restores the neutral one.
void SetEngineLifecycleHost(EngineLifecycleHost* host);
