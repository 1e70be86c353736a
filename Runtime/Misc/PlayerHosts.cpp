// The player's implementations of the seams that lower layers call up
// through: the loading thread's runtime attachment and the scene
// replacement (PreloadManagerHost), the class list and lightmaps
// (EngineLifecycleHost), pausing from the platform layer (PlayerPauseHost),
// and the frame steps of the scene and the cameras (EngineFrameHost), the
// screen manager's sizes (ScreenSizeListener) and the time manager's clock.
// The lifecycle host also creates the platform's screen manager with the
// engine's singletons.
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "PlatformDependent/iPhonePlayer/PlayerPause.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Camera/CameraTimeSource.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/ExportGenerated/StartupRegistration.h"
#include "Runtime/Export/ApplicationHost.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineFrameHost.h"
#include "Runtime/Misc/EngineLifecycleHost.h"
#include "Runtime/Misc/LevelKeepHost.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerHosts.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Misc/PreloadManagerHost.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderHosts.h"
#include "External/pixwright/Library/ShaderBuilder.h"
#include "External/pixwright/Library/ShaderPass.h"

namespace {

class PlayerPreloadHost : public PreloadManagerHost {
 public:
  void AttachLoadingThread() override { AttachThreadToMonoRuntime(); }
  void DetachLoadingThread() override { DetachThreadFromMonoRuntime(); }
  // Textures the loading thread has read go to the device a few at a time,
  // frame by frame, rather than all at integration.
  void UploadPendingTextures() override { Texture2D::UploadPendingTextures(); }
  void LoadLevelFromThread(int levelIndex, const std::string& levelPath,
                           const std::vector<int>& levelManagerIDs) override {
    PlayerLoadLevelFromThread(levelIndex, levelPath, levelManagerIDs);
  }
};

class PlayerLevelKeepHost : public LevelKeepHost {
 public:
  void DontDestroyOnLoad(Object& object) override { ::DontDestroyOnLoad(object); }
};

// The platform layer pauses with 1 (resigned) or 2 (a movie); the player
// knows one paused state.
class PlayerPlatformPauseHost : public PlayerPauseHost {
 public:
  void SetPlayerPause(int state) override { ::SetPlayerPause(state == 0 ? kPlayerRunning : kPlayerPaused); }
  int GetPlayerPause() const override { return ::GetPlayerPause(); }
};

}  // namespace

double PlayerTimeManagerClock::GetTimeSinceStartup() const { return ::GetTimeSinceStartup(); }
void PlayerTimeManagerClock::Sleep(double seconds) const { SleepOnPlatformClock(seconds); }

void PlayerLifecycleHost::RegisterPlayerClasses() { registerPlayerClasses(); }

// Of the engine singletons the render-buffer manager, the screen manager and
// the GUI manager exist so far; the GUI clip state comes with its part of
// the GUI.
void PlayerLifecycleHost::CreateEngineSingletons() {
  InitRenderBufferManager();
  CreateScreenManager();
  CreateGUIManager();
}

void PlayerLifecycleHost::DestroyRenderBufferAndGUIManagers() {
  CleanupRenderBufferManager();
  DestroyGUIManager();
}

// A new level starts with the screen as the target and no render-texture
// surfaces. Its emitters run once and its renderers enter the scene now, so
// the level's first frame (and anything the end-of-load calls look at) sees
// particles and current bounds rather than waiting for a frame's update.
void PlayerLifecycleHost::ResetAfterLevelLoad() {
  TextMeshGenerator2::Flush();
  if (IsGfxDevice()) {
    RenderTexture::ReleaseAll();
    GetGfxDevice().InvalidateState();
  }
  ParticleEmitter::UpdateAll();
  ::UpdateDirtyRenderers();
}

void PlayerLifecycleHost::FlushTextMeshes() { TextMeshGenerator2::Flush(); }

void PlayerLifecycleHost::ReleaseRenderingObjects() {
  TextMeshGenerator2::Flush();
  if (RenderBufferManager* buffers = GetRenderBufferManager()) buffers->Cleanup();
  // The pool has just destroyed every temporary texture, grab textures included.
  Pixwright::ResetGrabTextures();
}

void PlayerLifecycleHost::DestroyGUIClipAndScreenManager() { ReleaseScreenManager(); }

void PlayerLifecycleHost::RunLevelLoadDelayedCalls() {
  if (DelayedCallManager* calls = GetDelayedCallManager()) calls->Update(DelayedCallManager::kAfterLoadingCompleted);
}

// Each game keeps its own preferences and Documents folder.
void PlayerLifecycleHost::PlayerSettingsLoaded() {
  if (const PlayerSettings* settings = GetPlayerSettings()) SetPlatformProductName(settings->GetProductName());
}

void PlayerLifecycleHost::InitializeShaderGlobals() {
  Pixwright::Initialize();
  InstallShaderLibraryHosts();
}

void PlayerLifecycleHost::LoadDefaultShader() { Shader::GetDefault(); }

void PlayerLifecycleHost::CleanupShaderGlobals() { Shader::CleanupErrorShader(); }

int PlayerLifecycleHost::LightmapCount(Object* settings) {
  LightmapSettings* lightmaps = settings ? dynamic_korvo_cast<LightmapSettings>(settings) : GetLightmapSettings();
  return lightmaps ? static_cast<int>(lightmaps->GetLightmaps().size()) : 0;
}

void PlayerLifecycleHost::AppendLightmaps(Object* from) {
  LightmapSettings* source = dynamic_korvo_cast<LightmapSettings>(from);
  LightmapSettings* current = GetLightmapSettings();
  if (source && current && source != current) current->AppendLightmaps(source->GetLightmaps());
}

namespace {

// The frame steps whose subsystems exist: the scene's visibility sweep,
// animation, the cameras, the text-mesh ageing and the GUI's event delivery
// and repaint.
class PlayerFrameHost : public EngineFrameHost {
 public:
  void NotifyInvisible(int sceneFrame) override {
    if (Scene* scene = GetScene()) scene->ReleaseUnseenSlots(sceneFrame);
  }
  void GarbageCollectRenderBuffersAndTextMeshes() override {
    if (RenderBufferManager* buffers = GetRenderBufferManager()) buffers->GarbageCollect();
    TextMeshGenerator2::GarbageCollect();
  }
  void CreateIdentityRendererTransform() override { GetIdentityTransform(); }
  void ProcessGUIInputEvents() override {
    if (GUIManager* gui = GetGUIManager()) gui->ProcessQueuedEvents();
  }
  void RepaintGUI() override {
    if (GUIManager* gui = GetGUIManager()) gui->Repaint();
  }
  void UpdateParticleEmitters() override { ParticleEmitter::UpdateAll(); }
  void AnimationUpdate() override {
    if (AnimationManager* animations = GetAnimationManager()) animations->Update();
  }
  void EndFrameAnimationCulling() override {
    if (Scene* scene = GetScene()) scene->EndFrameAnimationCulling();
  }
  void UpdateDirtyRenderers() override { ::UpdateDirtyRenderers(); }
  void UpdateAllSkinnedMeshes() override { SkinnedMeshRenderer::UpdateAllSkinnedMeshes(); }
  void AudioUpdate() override {
    if (AudioManager* audio = GetAudioManager()) audio->Update();
  }
  void AudioFixedUpdate() override {
    if (AudioManager* audio = GetAudioManager()) audio->FixedUpdate();
  }
  void SetAudioPause(bool paused) override {
    if (AudioManager* audio = GetAudioManager()) audio->SetPause(paused);
  }
  void RenderOffscreenCameras() override {
    if (RenderManager* cameras = GetRenderManager()) cameras->RenderOffscreenCameras();
  }
  void RenderCameras() override {
    if (RenderManager* cameras = GetRenderManager()) cameras->RenderCameras();
  }
};

// Cameras read the time manager's clock for the built-in time values.
CameraFrameTime TimeManagerFrameTime() {
  CameraFrameTime frame;
  if (const TimeManager* time = GetTimeManager()) {
    frame.currentTime = time->GetCurTime();
    frame.inverseDeltaTime = time->GetInvDeltaTime();
    frame.deltaTime = time->GetDeltaTime();
    frame.frameCount = time->GetFrameCount();
  }
  return frame;
}

// The scripting API's Application over the player's state.
class PlayerApplicationHost : public ApplicationHost {
 public:
  int GetLoadedLevel() override { return ::GetLoadedLevel(); }
  int GetTargetFrameRate() override { return ::GetTargetFrameRate(); }
  void SetTargetFrameRate(int frameRate) override { ::SetTargetFrameRate(frameRate); }
  void SetRunInBackground(bool runInBackground) override { ::SetRunInBackground(runInBackground); }
  bool ResolveLevelPaths(const std::string& levelName, int levelIndex, std::string& levelPath, std::string& assetsPath,
                         int& outLevelIndex) override {
    return ::ResolveLevelPaths(levelName, levelIndex, levelPath, assetsPath, outLevelIndex);
  }
};

}  // namespace

void InstallPlayerHosts() {
  static PlayerPreloadHost preload;
  static PlayerLifecycleHost lifecycle;
  static PlayerPlatformPauseHost pause;
  static PlayerFrameHost frame;
  static PlayerLevelKeepHost keep;
  static PlayerApplicationHost application;
  SetPreloadManagerHost(&preload);
  SetEngineLifecycleHost(&lifecycle);
  SetPlayerPauseHost(&pause);
  SetEngineFrameHost(&frame);
  SetLevelKeepHost(&keep);
  SetApplicationHost(&application);
  SetCameraTimeSource(&TimeManagerFrameTime);
  static PlayerScreenSizeListener screenSize;
  static PlayerTimeManagerClock clock;
  SetScreenSizeListener(&screenSize);
  SetTimeManagerClock(&clock);
}
