#pragma once
// Installed by: Runtime/Misc/PlayerHosts.cpp (InstallPlayerHosts).
// What scripts ask of the player about level loads: keeping an object
// (with its hierarchy, as the player decides) through the loads that
// replace the scene. The player installs its implementation; until then
// nothing is kept. Main thread.
class Object;

class LevelKeepHost {
 public:
  virtual ~LevelKeepHost() = default;

  // The object survives the next level loads.
  virtual void DontDestroyOnLoad(Object& object) { (void)object; }
};

// The installed host (never null: the neutral host when none is installed).
LevelKeepHost& GetLevelKeepHost();
// Installs the host (not owned); null restores the neutral one.
void SetLevelKeepHost(LevelKeepHost* host);
