/*
 * Implements the real clock (monotonic time and nanosleep) and the simulated clock. The simulated
 * clock's time is derived from a frame counter rather than accumulated.
 */
#include "Platform/Shell/FrameClock.h"

#include <cerrno>
#include <cmath>
#include <ctime>

namespace shell {

double RealFrameClock::Now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void RealFrameClock::Sleep(double seconds) { SleepRealSeconds(seconds); }

void SleepRealSeconds(double seconds) {
  // The negated test also rejects NaN, which compares false with everything.
  if (!(seconds > 0.0)) return;
  timespec wait{};
  wait.tv_sec = static_cast<time_t>(seconds);
  wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
  // nanosleep writes the unslept remainder back into wait, so an interrupted sleep resumes with
  // only what is left.
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

SimulatedClock::SimulatedClock(int framesPerSecond) : m_FramesPerSecond(framesPerSecond > 0 ? framesPerSecond : 60) {}

void SimulatedClock::AdvanceFrame() {
  // From the frame count, so no rounding error builds up over a long run.
  const uint64_t frames = m_Frames.fetch_add(1, std::memory_order_acq_rel) + 1;
  // Example at 60 frames per second: frame 3 gives 3*1000000000/60 = 50000000 ns exactly.
  m_Ticks.store(frames * 1000000000ull / static_cast<uint64_t>(m_FramesPerSecond), std::memory_order_release);
}

}  // namespace shell
