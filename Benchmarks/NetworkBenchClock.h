#pragma once
// The network benchmarks' clocks: the engine's clock, stepped by hand so a
// run never waits, and the measuring thread's processor time.
#include <time.h>

#include "Runtime/Input/TimeManagerClock.h"

struct ManualClock : TimeManagerClock {
  double now = 100.0;
  double GetTimeSinceStartup() const override { return now; }
  void Sleep(double) const override {}
};

inline double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
