#pragma once
// Installed by: Runtime/Misc/PlayerHosts.cpp (InstallPlayerHosts).
// What the scripting API's Application class asks of the player: the level
// it runs, the target frame rate, resuming when running in the background is
// turned on, and the level files a load needs (objects kept across loads go
// through the level-keep host). The player installs its implementation at
// start-up; until then the neutral one answers as a player without levels
// (no level, nothing resolves) and only stores the frame rate. Main thread.
#include <string>

class ApplicationHost {
 public:
  virtual ~ApplicationHost() = default;

  // -1 before the first level.
  virtual int GetLoadedLevel() { return -1; }
  // Negative: no limit.
  virtual int GetTargetFrameRate() { return m_TargetFrameRate; }
  virtual void SetTargetFrameRate(int frameRate) { m_TargetFrameRate = frameRate; }
  // Stores the flag; turning it on also resumes a paused player.
  virtual void SetRunInBackground(bool runInBackground) { (void)runInBackground; }
  // A level by name (index -1) or index to its level and shared-assets
  // paths. False, after the player has reported the level, when it cannot
  // be loaded.
  virtual bool ResolveLevelPaths(const std::string& levelName, int levelIndex, std::string& levelPath,
                                 std::string& assetsPath, int& outLevelIndex) {
    (void)levelName, (void)levelIndex, (void)levelPath, (void)assetsPath, (void)outLevelIndex;
    return false;
  }

 private:
  int m_TargetFrameRate = -1;
};

// The installed host (never null).
ApplicationHost& GetApplicationHost();
// Installs the host (not owned); null restores the neutral one.
void SetApplicationHost(ApplicationHost* host);
