/*
 * Drives the player from start-up to shutdown. KorvoStartEngine installs the player's hosts,
 * starts the managed runtime, initialises the engine without graphics, applies orientation, then
 * brings up the graphics device, the graphics managers, touch input and the first level, ending
 * the process with code 1 at the first failure. The shell then calls PlayerStep each tick; it runs
 * the loop only while running and shuts down on a quit request. One lazily created PlayerState
 * holds the pause state, loaded level, target frame rate and the quality-ready and shut-down flags
 * that the accessors here read and write.
 */
#include "Runtime/Misc/Player.h"

#include <cstdlib>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/ExportGenerated/StartupRegistration.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineFrameHost.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerShellHost.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace {

// The file that must exist before start-up goes on; both initialisation halves read their global
// managers from it.
const char* const kMainDataFile = "mainData";

GameManager* ManagerInSlot(int slot) { return static_cast<GameManager*>(GetManagerFromContext(slot)); }

// Broadcasts kApplicationPause with the paused flag to every game object, on both pause and
// resume.
void SendPauseMessage(bool paused) {
  MessageData data;
  data.SetData(paused);
  BroadcastMessageToAllGameObjects(kApplicationPause, data);
}

// The player settings' default orientation as the screen manager's.
ScreenOrientation DefaultOrientationFromSettings(int stored) {
  // Maps the stored index 0 to 4 onto the screen manager's orientations, for example 3 to
  // kLandscapeLeft; any other value becomes kScreenOrientationUnset.
  switch (stored) {
    case 0: return kPortrait;
    case 1: return kPortraitUpsideDown;
    case 2: return kLandscapeRight;
    case 3: return kLandscapeLeft;
    case 4: return kAutoRotation;
    default: return kScreenOrientationUnset;
  }
}

void ApplyOrientationSettings() {
  PlayerSettings* settings = GetPlayerSettings();
  ScreenManager* screen = GetScreenManagerPtr();
  // Does nothing unless both exist; start-up calls it after the no-graphics initialisation and
  // before the graphics device is created.
  if (!settings || !screen) return;
  // Index 2 is landscape right (bit 8), index 3 landscape left (bit 4).
  static const int kBits[4] = {1, 2, 8, 4};
  for (int index = 0; index < 4; ++index) screen->SetAllowedOrientation(kBits[index], settings->GetAutorotationAllowed(index));
  screen->SetRequestedOrientation(DefaultOrientationFromSettings(settings->GetDefaultScreenOrientation()));
}

// A quit is requested only when an input manager exists and its quit flag is set, which
// NotifyPlayerQuit does.
bool IsPlayerQuitRequested() {
  InputManager* input = GetInputManager();
  return input && input->ShouldQuit();
}

// Never returns, so no start-up step after a failed one runs.
[[noreturn]] void EndStartUp(const char* message) {
  ConsolePrintf("%s", message);
  std::exit(1);
}

}  // namespace

// Created on first use and shared by every accessor in this file.
PlayerState& GetPlayerState() {
  static PlayerState state;
  return state;
}

// A null bundle path counts as empty; the data folder is the bundle's Data and managed assemblies
// come from Data/Managed. Hosts are installed first so later steps call into the player's
// implementations, and qualityReady is set only once every step has succeeded.
void KorvoStartEngine(const char* bundlePath) {
  InstallPlayerHosts();
  const std::string bundle = bundlePath ? bundlePath : "";
  const std::string dataFolder = AppendPathName(bundle, "Data");
  const std::string managedFolder = AppendPathName(dataFolder, "Managed");
  if (!InitializeMonoRuntime({managedFolder}, managedFolder)) EndStartUp("   mono intialization failed\n");
  if (!PlayerInitEngineNoGraphics(dataFolder, bundle)) EndStartUp("   engine intialization failed\n");
  ApplyOrientationSettings();
  if (!PlayerInitializeGfxDevice()) EndStartUp("   gfx device intialization failed\n");
  if (!PlayerInitEngineGraphics()) EndStartUp("   gfx intialization failed\n");
  if (gEnableGyroscope) StartGyroscope();
  InitializeTouchInput();
  PlayerLoadFirstLevel();
  GetPlayerState().qualityReady = true;
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& bundleFolder) {
  // Checked before anything is created, so a missing file leaves no persistent manager behind.
  if (!IsFileCreated(AppendPathName(dataFolder, kMainDataFile))) {
    ConsolePrintf("No mainData file was found, quitting player!\n");
    return false;
  }
  // Owned through the global pointer; PlayerCleanup deletes it.
  PathNamePersistentManager* persistent = new PathNamePersistentManager(2);
  SetBaseFolder(dataFolder);
  // Requests for the library's default resources are read from the copy in the bundle's Data
  // folder.
  persistent->SetPathRemap("library/korvo default resources", AppendPathName(bundleFolder, "Data/korvo default resources"));
  if (!InitializeEngine()) {
    ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
    return false;
  }
  // An empty string means success; any text is the error message.
  const std::string error = PreloadGlobalManagers(kMainDataFile);
  if (!error.empty()) {
    ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool PlayerInitEngineGraphics() {
  if (!InitializeEngineGraphics()) {
    ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
    return false;
  }
  const std::string error = PlayerLoadGlobalManagers(kMainDataFile);
  if (!error.empty()) {
    ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
    return false;
  }
  GetEngineFrameHost().CreateIdentityRendererTransform();
  return true;
}

void PresentFrame() { GetPlayerShellHost().PresentMainSurface(); }

void UpdateMotionAndTouches() {
  // Neither the gyroscope nor the touch phases advance while paused.
  if (GetPlayerState().pauseState != kPlayerRunning) return;
  UpdateGyroscope();
  AgeTouchPhases();
}

void PlayerStep() {
  if (GetPlayerState().pauseState != kPlayerRunning) return;
  PlayerLoop();
  // The quit check follows the frame, so the frame that set the flag finishes; shutdown runs
  // before exit so preferences are synced and the engine cleaned up.
  if (IsPlayerQuitRequested()) {
    PlayerShutdown();
    std::exit(0);
  }
}

PlayerPauseState GetPlayerPause() { return GetPlayerState().pauseState; }

void SetPlayerPause(PlayerPauseState state) {
  PlayerState& player = GetPlayerState();
  // Repeating the current state, or calling before the build settings exist, changes nothing.
  if (state == player.pauseState) return;
  if (!GetManagerFromContext(ManagerContext::kBuildSettings)) return;
  const bool paused = state != kPlayerRunning;
  GetEngineFrameHost().SetAudioPause(paused);
  if (TimeManager* time = GetTimeManager()) time->RequestNominalStep();
  if (paused) {
    if (ScreenManager* screen = GetScreenManagerPtr()) {
      screen->SetCursorInsideWindow(false);
      screen->SetIsFocused(false);
    }
    // The state is stored before the broadcast, so scripts that read GetPlayerPause during the
    // message see the new state.
    player.pauseState = kPlayerPaused;
    SendPauseMessage(true);
  } else {
    player.pauseState = kPlayerRunning;
    // Acceleration events gathered while paused are dropped before scripts hear of the resume.
    DiscardAccelerationEvents();
    SendPauseMessage(false);
  }
}

void PlayerPause(bool paused) {
  SetPlayerPause(paused ? kPlayerPaused : kPlayerRunning);
  // Preferences are synced on resume as well as on pause.
  PlayerPrefs::Sync();
}

void NotifyPlayerQuit() {
  // Without player settings nothing is done, not even setting the quit flag.
  if (!GetManagerFromContext(ManagerContext::kPlayerSettings)) return;
  if (InputManager* input = GetInputManager()) input->SetShouldQuit(true);
  MessageData none;
  BroadcastMessageToAllGameObjects(kApplicationQuit, none);
  if (GameManager* network = ManagerInSlot(ManagerContext::kNetworkManager)) network->Shutdown();
  if (GameManager* master = ManagerInSlot(ManagerContext::kMasterServerInterface)) master->Shutdown();
  if (ScreenManager* screen = GetScreenManagerPtr()) {
    screen->SetShowCursor(true);
    screen->SetCursorInsideWindow(false);
    screen->SetLockCursor(false);
    screen->SetIsFocused(false);
  }
  StopPreloadManager();
}

void PlayerCleanup() {
  // Marking the player paused first makes PlayerStep and UpdateMotionAndTouches do nothing from
  // here on.
  GetPlayerState().pauseState = kPlayerPaused;
  NotifyPlayerQuit();
  ReleasePreloadManager();
  PlayerPrefs::Sync();
  CleanupEngine();
  CleanupMonoRuntime();
  ShutdownTouchInput();
  // Deletes the manager created in PlayerInitEngineNoGraphics, last, after the engine and runtime
  // are cleaned up.
  delete GetPersistentManager();
}

void PlayerShutdown() {
  PlayerState& player = GetPlayerState();
  // The flag makes every call after the first a no-op, whether from PlayerStep's quit or from the
  // shell.
  if (player.shutDown) return;
  player.shutDown = true;
  PlayerCleanup();
}

int GetLoadedLevel() { return GetPlayerState().loadedLevel; }

std::string GetLoadedLevelName() {
  BuildSettings* build = GetBuildSettings();
  return build ? build->GetLevelName(GetPlayerState().loadedLevel) : std::string();
}

int GetLevelCount() {
  BuildSettings* build = GetBuildSettings();
  return build ? build->GetLevelCount() : 0;
}

bool IsLoadingLevel() { return GetPreloadManager().IsLoadingOrQueued(); }

int GetTargetFrameRate() { return GetPlayerState().targetFrameRate; }

void SetTargetFrameRate(int frameRate) { GetPlayerState().targetFrameRate = frameRate; }

bool GetRunInBackground() {
  PlayerSettings* settings = GetPlayerSettings();
  return settings && settings->GetRunInBackground();
}

void SetRunInBackground(bool runInBackground) {
  PlayerSettings* settings = GetPlayerSettings();
  if (!settings || runInBackground == settings->GetRunInBackground()) return;
  settings->SetRunInBackground(runInBackground);
  PlayerState& player = GetPlayerState();
  // Turning the option on while paused resumes by the same steps SetPlayerPause uses, without
  // syncing preferences; turning it off never pauses.
  if (runInBackground && player.pauseState != kPlayerRunning && GetManagerFromContext(ManagerContext::kBuildSettings)) {
    GetEngineFrameHost().SetAudioPause(false);
    if (TimeManager* time = GetTimeManager()) time->RequestNominalStep();
    player.pauseState = kPlayerRunning;
    DiscardAccelerationEvents();
    SendPauseMessage(false);
  }
}

int GetFrameRateLimit() {
  int limit = GetPlayerState().targetFrameRate;
  QualitySettings* quality = GetQualitySettings();
  // With vertical sync the refresh rate replaces the target: 60 Hz and vSyncCount 2 give 30. An
  // unknown refresh below 1 counts as 60.
  if (quality && quality->GetCurrent().vSyncCount > 0) {
    int refresh = 0;
    if (ScreenManager* screen = GetScreenManagerPtr()) refresh = screen->GetCurrentResolution().refreshRate;
    if (refresh < 1) refresh = 60;
    limit = refresh / quality->GetCurrent().vSyncCount;
  }
  // A negative limit becomes 1000 and any limit is capped at 1000; 0 stays 0.
  if (limit < 0) return 1000;
  return limit < 1000 ? limit : 1000;
}

void SetPlayerDeterministicLoading(bool deterministic) { SetPreloadManagerDeterministic(deterministic); }

void SleepWhileLoading() { Thread::Sleep(0.02); }

bool IsPlayerQualityReady() { return GetPlayerState().qualityReady; }
