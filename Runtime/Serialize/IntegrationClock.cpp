/*
 * Holds the installed clock behind GetIntegrationClock; the default clock counts seconds from the
 * first time it is asked.
 */
#include "Runtime/Serialize/IntegrationClock.h"

#include <chrono>

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<IntegrationClock> gIntegrationClock;

}  // namespace

double IntegrationClock::GetTimeSinceStartup() {
  // Set on the first call, so that call answers about 0.
  static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

IntegrationClock& GetIntegrationClock() { return gIntegrationClock.Get(); }

void SetIntegrationClock(IntegrationClock* clock) { gIntegrationClock.Set(clock); }
