#pragma once
// Installed by: Runtime/Misc/PlayerHosts.cpp (InstallPlayerHosts).
// Pausing and resuming the player from the platform layer (movies, the web
// view). The player installs the handler that really pauses; until then the
// neutral one only records the state. Main thread.
class PlayerPauseHost {
 public:
  virtual ~PlayerPauseHost() = default;
  // 0 runs, 1 pauses (the application resigned), 2 pauses for a movie.
  virtual void SetPlayerPause(int state) { m_State = state; }
  virtual int GetPlayerPause() const { return m_State; }

 private:
  int m_State = 0;
};

// The installed host (never null); null restores the neutral one.
void SetPlayerPauseHost(PlayerPauseHost* host);
PlayerPauseHost& GetPlayerPauseHost();
inline void SetPlayerPause(int state) { GetPlayerPauseHost().SetPlayerPause(state); }
