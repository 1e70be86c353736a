#pragma once
// Installed by: Runtime/Misc/PlayerHosts.cpp (InstallPlayerHosts: the player's PlayerTimeManagerClock).
// The clock the time manager reads: seconds since start-up. The player
// installs the platform's clock (the shell's timebase); until then a
// monotonic clock of this process serves. Installed on the main thread
// before the time manager runs; read from any thread the platform's clock
// allows.
class TimeManagerClock {
 public:
  virtual ~TimeManagerClock() = default;
  virtual double GetTimeSinceStartup() const;
  // Waits about seconds on this clock: a real sleep for real time; a
  // simulated clock, which moves only from frame to frame, returns at once.
  virtual void Sleep(double seconds) const;
};

// The installed clock (never null: the neutral one when none is installed).
TimeManagerClock& GetTimeManagerClock();
// Installs the clock (not owned); null restores the neutral one.
void SetTimeManagerClock(TimeManagerClock* clock);
