#pragma once
// Installed by: nothing yet; the neutral monotonic clock serves the player and the tests.
// The clock that bounds the main thread's share of integrating what the
// loading thread read. The player installs its platform clock (seconds since
// start-up); without one a monotonic clock of this process serves, which
// measures budgets just as well.
class IntegrationClock {
 public:
  virtual ~IntegrationClock() = default;
  // Seconds since start-up; any monotonic origin will do for budgets.
  virtual double GetTimeSinceStartup();
};

// Never null. Installed on the main thread before loading starts; null
// restores the neutral clock.
IntegrationClock& GetIntegrationClock();
void SetIntegrationClock(IntegrationClock* clock);
