/*
 * Serves the time manager's clock through an installed host, falling back to this default one. The
 * default counts steady-clock seconds and sleeps through the thread layer.
 */
#include "Runtime/Input/TimeManagerClock.h"

#include <chrono>

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<TimeManagerClock> gClock;

}  // namespace

double TimeManagerClock::GetTimeSinceStartup() const {
  // The start point is set on the first call, so the first reading is about 0.
  static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void TimeManagerClock::Sleep(double seconds) const { Thread::Sleep(seconds); }

TimeManagerClock& GetTimeManagerClock() { return gClock.Get(); }

void SetTimeManagerClock(TimeManagerClock* clock) { gClock.Set(clock); }
