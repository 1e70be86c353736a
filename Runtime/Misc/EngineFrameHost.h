#pragma once
// Installed by: Runtime/Misc/PlayerHosts.cpp (InstallPlayerHosts).
// The per-frame steps that the player loop asks of subsystems above the
// settings layer which keep no game-manager hook of their own: rendering,
// the GUI, text meshes, renderers, skinning, particles, audio, animation and
// the renderer transform made at start-up. Each subsystem's side installs the
// implementation when it lands; until then every step does nothing. The
// player calls them in its loop's fixed order. Main thread.

class EngineFrameHost {
 public:
  virtual ~EngineFrameHost() = default;

  // Start-up: the hidden identity transform of statically batched renderers.
  virtual void CreateIdentityRendererTransform() {}

  // Renderers and animations that were not seen in that frame (16 bits).
  virtual void NotifyInvisible(int sceneFrame) { (void)sceneFrame; }
  // Render buffers and text meshes unused for a while are freed.
  virtual void GarbageCollectRenderBuffersAndTextMeshes() {}

  virtual void AudioFixedUpdate() {}
  virtual void AudioUpdate() {}
  virtual void SetAudioPause(bool paused) { (void)paused; }
  virtual void AnimationUpdate() {}
  // Once per frame: animations culled by bounds that no camera saw since the
  // last call become invisible.
  virtual void EndFrameAnimationCulling() {}

  virtual void ProcessGUIInputEvents() {}
  virtual void UpdateParticleEmitters() {}
  virtual void UpdateDirtyRenderers() {}
  virtual void UpdateAllSkinnedMeshes() {}

  // Rendering, only while the device is in a valid state.
  virtual void RenderOffscreenCameras() {}
  virtual void RenderCameras() {}
  virtual void RepaintGUI() {}
  virtual void ClearIntermediateRenderers() {}
};

// The installed host (never null: the neutral host when none is installed).
EngineFrameHost& GetEngineFrameHost();
// Installs the host (not owned); null restores the neutral one.
void SetEngineFrameHost(EngineFrameHost* host);
