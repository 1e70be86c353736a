// The pacing thread's rule, on a clock the test moves: the rest of 1/60 s
// after a short tick, nothing after one late by up to 1 ms, 1 ms after one
// later than that.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/FramePacing.h"

namespace {

// A clock whose time moves only by the tick's length and the sleeps.
class ScriptedClock : public shell::FrameClock {
 public:
  double Now() override { return now; }
  void Sleep(double seconds) override {
    sleeps.push_back(seconds);
    now += seconds;
  }
  double now = 100.0;
  std::vector<double> sleeps;
};

TEST(FramePacing, SleepAfterATick) {
  struct Case {
    double tick;
    double sleep;
  };
  const Case cases[] = {
      {0.016, 1.0 / 60.0 - 0.016},  // about 0.67 ms
      {0.0, 1.0 / 60.0},
      {1.0 / 60.0, 0.0},
      {0.0172, 0.0},  // late by 0.53 ms: the next tick at once
      {1.0 / 60.0 + 0.00099, 0.0},
      {0.020, 0.001},  // late by more than 1 ms: a 1 ms sleep
      {0.5, 0.001},
  };
  for (const Case& c : cases) EXPECT_NEAR(PacingSleepAfterTick(c.tick), c.sleep, 1e-9) << c.tick;
}

TEST(FramePacing, TicksSleepOnTheInjectedClock) {
  ScriptedClock clock;
  const double ticks[] = {0.016, 0.0172, 0.020};
  size_t next = 0;
  int ran = 0;
  RunFramePacing(
      clock, [&] { clock.now += ticks[next++], ++ran; }, [&] { return next < 3; });
  EXPECT_EQ(ran, 3);
  ASSERT_EQ(clock.sleeps.size(), 2u) << "no sleep at all after the 17.2 ms tick";
  EXPECT_NEAR(clock.sleeps[0], 0.000667, 1e-6);
  EXPECT_NEAR(clock.sleeps[1], 0.001, 1e-12);
}

TEST(FramePacing, SimulatedClockStepsExactlyOneFramePerAdvance) {
  shell::SimulatedClock clock(30);
  EXPECT_EQ(clock.Ticks(), 0u);
  for (int i = 0; i < 3; ++i) clock.AdvanceFrame();
  EXPECT_EQ(clock.Ticks(), 100000000u);
  for (int i = 0; i < 27; ++i) clock.AdvanceFrame();
  EXPECT_EQ(clock.Ticks(), 1000000000u) << "no rounding drift over a second";
  const double before = clock.Now();
  clock.Sleep(5.0);
  EXPECT_EQ(clock.Now(), before) << "sleeping does not move a simulated clock";
}

}  // namespace
