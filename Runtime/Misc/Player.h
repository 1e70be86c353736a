#pragma once
// The player: the engine start-up that the application shell runs once with
// the bundle path, the frame step it calls once per tick, the player loop,
// the pause state, quitting and shutdown, and the player's side of level
// loading (objects kept across a level change, the replacement of the
// scene, resolving a level's file names). Main thread only, C++ linkage;
// nothing here throws.
#include <string>
#include <vector>

class GfxDevice;
class Object;

enum PlayerPauseState { kPlayerRunning = 0, kPlayerPaused = 2 };

// --- Start-up and frame, called by the shell -------------------------------

// The whole engine start-up. Returns only on success; on failure prints its
// message to the console and ends the process with exit code 1.
void KorvoStartEngine(const char* bundlePath);
// False (after printing why) when "mainData" is missing, the engine could not
// be initialised or the first global managers could not be read.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& bundleFolder);
// False (after printing why) when the graphics side or the global managers
// could not be set up.
bool PlayerInitEngineGraphics();
// Loads "mainData" with "sharedassets0.assets" synchronously as level 0.
void PlayerLoadFirstLevel();

// The graphics device's window and device creation: null when the shell
// could make no view or the context's API is not 1. The device is owned by
// the graphics device module.
GfxDevice* CreateMainWindowAndDevice();
// The graphics device's present: asks the shell to present its surface.
void PresentFrame();

// Ages the touch phases and reads the gyroscope; nothing while paused.
void UpdateMotionAndTouches();
// One frame unless paused; after a quit request shuts the player down and
// exits the process with code 0.
void PlayerStep();
// Pauses (true) or resumes (false) and synchronises the preferences.
void PlayerPause(bool paused);
// Clean-up at termination: quit message, preload thread stopped,
// preferences saved, every object and singleton destroyed, the runtime
// shut down, the persistent manager deleted. Runs once.
void PlayerShutdown();

// --- Player operations ----------------------------------------------------

// One frame of every subsystem in the loop's fixed order; a call from inside
// a frame is reported and skipped. Returns true.
bool PlayerLoop();
PlayerPauseState GetPlayerPause();
// 0 runs, 2 pauses; does nothing before the build settings are loaded.
void SetPlayerPause(PlayerPauseState state);
void NotifyPlayerQuit();
void PlayerCleanup();

// The object (and what it references) survives level replacements.
void DontDestroyOnLoad(Object& object);
// DontDestroyOnLoad for a non-null object while the world plays.
void KeepObjectIfPlaying(Object* object);

// Replaces the current scene with the level the loading thread read (the
// preload manager's replacing level operation).
void PlayerLoadLevelFromThread(int levelIndex, const std::string& levelPath,
                               const std::vector<int>& levelManagerIDs);
// Resolves a level by name (index -1) or index into its level and shared
// assets paths. False, after reporting the level, when it cannot be found.
bool ResolveLevelPaths(const std::string& levelName, int levelIndex, std::string& levelPath,
                       std::string& assetsPath, int& outLevelIndex);
bool IsLevelStreamedFromMemory(const std::string& levelName);
// Empties the kept objects; the loaded level becomes levelIndex.
void ResetPlayerLevelState(int levelIndex);

// --- Application state behind the scripting API -------------------------
// (The system language is the device information's GetSystemLanguage; the
// documents and caches folders are the application folders' own.)

int GetLoadedLevel();
std::string GetLoadedLevelName();
int GetLevelCount();
bool IsLoadingLevel();
int GetTargetFrameRate();
void SetTargetFrameRate(int frameRate);
bool GetRunInBackground();
void SetRunInBackground(bool runInBackground);

// Frames per second the time manager paces to: 0 does not wait, 1000 at most.
int GetFrameRateLimit();
void UpdateCursorInsideWindow();
void PresentLastFrame();
void RunEndOfFrameDelayedCalls();
// For runs on a simulated fixed-rate clock: the loading thread's results
// are handed over at frames fixed by the frame sequence, not by wall time.
void SetPlayerDeterministicLoading(bool deterministic);
// Sleeps 0.02 s (waiting for the loading thread).
void SleepWhileLoading();
// Set at the end of start-up; the surface's sample count follows the
// quality settings only from then on.
bool IsPlayerQualityReady();
