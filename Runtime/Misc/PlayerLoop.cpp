// One frame of every subsystem in the player's fixed order. Steps of
// subsystems that keep a game-manager hook go through the manager in its
// slot (skipped when the slot is empty); the others go through the
// EngineFrameHost.
#include <cmath>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "PlatformDependent/iPhonePlayer/NativeMessageQueue.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineFrameHost.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/WebStream.h"
#include "Runtime/Threads/MainThreadReleaseQueue.h"
#include "Runtime/Utilities/BlockArena.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

GameManager* Physics() { return static_cast<GameManager*>(GetManagerFromContext(ManagerContext::kPhysicsManager)); }

GameManager* ManagerInSlot(int slot) { return static_cast<GameManager*>(GetManagerFromContext(slot)); }

void RunDelayedCalls(int modeMask) {
  if (DelayedCallManager* calls = GetDelayedCallManager()) calls->Update(modeMask);
}

void UpdateBehaviours(BaseBehaviourManager* manager) {
  if (manager) manager->Update();
}

}  // namespace

void UpdateCursorInsideWindow() {
  ScreenManager* screen = GetScreenManagerPtr();
  if (!screen) return;
  InputManager* input = GetInputManager();
  const float x = input ? input->GetMousePosition().x : 0.0f;
  const float y = input ? input->GetMousePosition().y : 0.0f;
  const bool inside = x >= 0.0f && x <= screen->GetWidth() && y >= 0.0f && y <= screen->GetHeight();
  screen->SetCursorInsideWindow(inside);
}

void PresentLastFrame() { PlayerGfxPresentFrame(); }

void RunEndOfFrameDelayedCalls() { RunDelayedCalls(DelayedCallManager::kEndOfFrame); }

bool PlayerLoop() {
  PlayerState& player = GetPlayerState();
  if (player.inLoop) {
    ReportLogMessage("PlayerLoop called recursively!", 0, kPlayerReportFile, 1137, kError);
    return true;
  }
  player.inLoop = true;
  // Coroutine and operation records that managed finalisers gave up since
  // the last frame are freed here, on the main thread that uses them.
  DrainMainThreadReleases();

  UpdateCursorInsideWindow();
  if (!player.skipPresent) PresentLastFrame();
  player.skipPresent = false;
  PlayerGfxBeginFrame();

  TimeManager* time = GetTimeManager();
  if (time) {
    time->Sync(GetFrameRateLimit());
    time->Update();
  }
  UpdateWebStreamFiles();
  GetPreloadManager().Update();
  // The preload step may have replaced the level, and with it nothing of
  // the global managers; the time manager is still the same.
  EngineFrameHost& frame = GetEngineFrameHost();
  if (time) {
    frame.NotifyInvisible(time->GetSceneFrameCount() & 0xFFFF);
    time->IncreaseSceneFrameCount();
  }
  frame.GarbageCollectRenderBuffersAndTextMeshes();
  InputManager* input = GetInputManager();
  if (input) input->ProcessInput();
  RunDelayedCalls(DelayedCallManager::kRunStartupFrame);

  if (time && std::fabs(time->GetTimeScale()) < 1e-6f) {
    if (GameManager* physics = Physics()) physics->PausedUpdate();
  }
  bool firstFixedStep = true;
  while (time && time->StepFixedTime()) {
    if (firstFixedStep) {
      if (GameManager* physics = Physics()) physics->BeginFixedSteps();
      firstFixedStep = false;
    }
    frame.AudioFixedUpdate();
    UpdateBehaviours(GetFixedBehaviourManager());
    frame.AnimationUpdate();
    if (GameManager* physics = Physics()) physics->FixedStep();
    RunDelayedCalls(DelayedCallManager::kRunFixedFrameRate);
  }
  if (GameManager* physics = Physics()) physics->AfterFixedSteps();

  const bool textFieldInputBefore = input && input->GetTextFieldInput();
  frame.ProcessGUIInputEvents();
  UpdateBehaviours(GetBehaviourManager());
  RunDelayedCalls(DelayedCallManager::kRunDynamicFrameRate);

  frame.AnimationUpdate();
  if (GameManager* physics = Physics()) physics->FrameUpdate();
  if (GameManager* network = ManagerInSlot(ManagerContext::kNetworkManager)) network->NetworkUpdate();
  if (GameManager* master = ManagerInSlot(ManagerContext::kMasterServerInterface)) master->NetworkUpdate();

  UpdateBehaviours(GetLateBehaviourManager());
  RunDelayedCalls(DelayedCallManager::kRunDynamicFrameRate);

  frame.AudioUpdate();
  frame.EndFrameAnimationCulling();
  frame.UpdateParticleEmitters();
  // Without any device (a headless run) the device's steps are skipped
  // silently; a device that exists but is lost skips rendering with a report.
  const bool hasDevice = PlayerHasGfxDevice();
  const bool deviceValid = hasDevice && PlayerGfxIsValidState();
  if (deviceValid) {
    if (GameManager* physics = Physics()) physics->BeforeSkinning();
  }
  frame.UpdateDirtyRenderers();
  if (deviceValid) frame.UpdateAllSkinnedMeshes();

  GetNativeMessageQueue().Deliver();
  UpdateBehaviours(GetUpdateManager());

  if (deviceValid) {
    frame.RenderOffscreenCameras();
    frame.RenderCameras();
    frame.RepaintGUI();
    RunEndOfFrameDelayedCalls();
    frame.ClearIntermediateRenderers();
  } else if (!hasDevice) {
    // Nothing renders, but the frame still ends for what waits on its end.
    RunEndOfFrameDelayedCalls();
  } else {
    ReportLogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0,
                     kPlayerReportFile, 1466, kLog);
  }
  PlayerGfxEndFrame();
  if (ScreenManager* screen = GetScreenManagerPtr()) screen->Update();
  if (input) input->InputEndFrame();
  ++player.frameCount;
  const bool textFieldInputNow = input && input->GetTextFieldInput();
  if (input && textFieldInputNow && !textFieldInputBefore) input->ResetInputState();
  GetFrameArena().Reset(true);

  player.inLoop = false;
  return true;
}
