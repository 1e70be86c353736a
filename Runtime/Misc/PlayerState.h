#pragma once
// The player's process-wide state, shared by its start-up, loop and
// level-loading sources. Main thread only.
#include <set>

#include "Runtime/Misc/Player.h"

struct PlayerState {
  int loadedLevel = -1;
  // Instance ids marked to survive level replacements.
  std::set<int> keptObjects;
  bool inLoop = false;
  PlayerPauseState pauseState = kPlayerRunning;
  // The next loop has no previous frame to present.
  bool skipPresent = true;
  // Negative: no limit.
  int targetFrameRate = -1;
  bool qualityReady = false;
  bool shutDown = false;
  // The engine's global frame counter.
  int frameCount = 0;
};

PlayerState& GetPlayerState();

// The source path of the player's reports.
constexpr const char* kPlayerReportFile = "Runtime/Misc/Player";

// The graphics device as the player drives it; without a device every
// answer is false and every step does nothing.
bool PlayerInitializeGfxDevice();
bool PlayerHasGfxDevice();
bool PlayerGfxIsValidState();
void PlayerGfxBeginFrame();
void PlayerGfxEndFrame();
// The device's present (which calls back PresentFrame; its time, the
// driver finishing the frame, goes into the statistics), then the frame's
// statistics are cleared.
void PlayerGfxPresentFrame();

// The player's implementations of the lower layers' seams (the preload
// manager's level replacement, lightmaps, pausing from the platform layer),
// installed at the start of the engine start-up and kept for the process.
void InstallPlayerHosts();
