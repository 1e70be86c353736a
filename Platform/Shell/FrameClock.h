#pragma once
// The clock the frame pacing reads and sleeps on: the real one (the
// platform's absolute time in seconds and a thread sleep), or a simulated one
// that moves exactly one frame step each time it is told to and whose sleep
// returns at once, so a run paces nothing in real time and replays the same
// way every time. Any thread.
#include <atomic>
#include <cstdint>

namespace shell {

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Seconds; only differences mean something.
  virtual double Now() = 0;
  virtual void Sleep(double seconds) = 0;
};

// CLOCK_MONOTONIC and nanosleep.
class RealFrameClock : public FrameClock {
 public:
  double Now() override;
  void Sleep(double seconds) override;
};

// nanosleep for seconds (nothing for 0, less or NaN), resumed after signals.
void SleepRealSeconds(double seconds);

class SimulatedClock : public FrameClock {
 public:
  // framesPerSecond above 0.
  explicit SimulatedClock(int framesPerSecond);
  double Now() override { return static_cast<double>(Ticks()) * 1e-9; }
  void Sleep(double) override {}
  // Nanoseconds since the clock started.
  uint64_t Ticks() const { return m_Ticks.load(std::memory_order_acquire); }
  // One frame: frame n starts at exactly n / framesPerSecond seconds.
  void AdvanceFrame();
  int GetFramesPerSecond() const { return m_FramesPerSecond; }

 private:
  const int m_FramesPerSecond;
  std::atomic<uint64_t> m_Frames{0};
  std::atomic<uint64_t> m_Ticks{0};
};

}  // namespace shell
