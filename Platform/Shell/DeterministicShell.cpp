/*
 * Implements the out-of-line parts of the test shell. The constructor picks the user-defaults
 * store, AdvanceSeconds turns seconds into whole ticks of the current timebase, and reachability
 * flags are answered only while they are marked readable.
 */
#include "Platform/Shell/DeterministicShell.h"

#include <cmath>

#include "Platform/Shell/PropertyListUserDefaults.h"

namespace shell {

DeterministicShell::DeterministicShell() : m_Defaults(new MemoryUserDefaults) {}

DeterministicShell::DeterministicShell(const std::string& preferencesPath)
    : m_Defaults(new PropertyListUserDefaults(preferencesPath, [this](const std::string& text) { Report(text); })) {}

DeterministicShell::~DeterministicShell() = default;

void DeterministicShell::AdvanceSeconds(double seconds) {
  // Whole ticks of the timebase, rounded to the nearest.
  const double ticksPerSecond = 1e9 * m_Timebase.denominator / m_Timebase.numerator;
  m_Ticks += static_cast<uint64_t>(std::llround(seconds * ticksPerSecond));
}

bool DeterministicShell::GetReachabilityFlags(uint32_t& flags) {
  if (!m_FlagsReadable) return false;
  flags = m_Flags;
  return true;
}

}  // namespace shell
