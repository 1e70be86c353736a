// The time manager's clocks: the sequence after a reset, the bounds of one
// frame's advance, fixed steps, the time scale and the frame limiter.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Input/TimeManagerClock.h"
#include "Tests/Input/InputTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

constexpr const char* kScaleMessage = "Time.timeScale is out of range. Needs to be between 0.01 and 100.";

class TimeManagerTest : public ManagerFixture {
 protected:
  // Reset, then the two frames after it: time at the nominal step.
  void StartRunning() {
    m_Time->ResetTime();
    m_Time->Update();
    m_Time->Update();
  }
  std::vector<double> FixedStepsOfFrame() {
    std::vector<double> steps;
    while (m_Time->StepFixedTime()) {
      EXPECT_TRUE(m_Time->IsInFixedStep());
      EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetFixedTime().currentTime);
      steps.push_back(m_Time->GetCurTime());
    }
    EXPECT_FALSE(m_Time->IsInFixedStep());
    EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetDynamicTime().currentTime);
    return steps;
  }
};

TEST_F(TimeManagerTest, SequenceAfterReset) {
  for (float scale : {1.0f, 0.5f, 3.0f}) {
    SCOPED_TRACE(scale);
    m_Time->SetTimeScale(scale);
    m_Time->ResetTime();
    EXPECT_EQ(m_Time->GetFrameCount(), 0);

    m_Shell->AdvanceSeconds(0.25);
    m_Time->Update();  // the first frame only counts
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_EQ(m_Time->GetFrameCount(), 1);

    m_Shell->AdvanceSeconds(0.25);
    m_Time->Update();  // a nominal step, whatever time passed
    const float nominal = scale * 0.02f;
    EXPECT_EQ(m_Time->GetCurTime(), static_cast<double>(nominal));
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), nominal);

    Frame(0.03);  // from now on real time, scaled
    EXPECT_NEAR(m_Time->GetCurTime(), nominal + scale * 0.03, 1e-9);
    EXPECT_NEAR(m_Time->GetDeltaTime(), scale * 0.03, 1e-6);
    EXPECT_EQ(m_Time->GetFrameCount(), 3);
    EXPECT_EQ(m_Time->GetRenderFrameCount(), 3);
  }
}

TEST_F(TimeManagerTest, UnscaledTimeIsRealTimeAndKeepsTheZeroTime) {
  StartRunning();
  Frame(0.016);
  const double zero = m_Time->GetZeroTime();
  for (int i = 0; i < 5; ++i) {
    Frame(0.017);
    EXPECT_EQ(m_Time->GetZeroTime(), zero);
    EXPECT_EQ(m_Time->GetCurTime(), GetTimeSinceStartup() - zero);
  }
}

TEST_F(TimeManagerTest, OneFrameAdvancesAtMostTheMaximumTimestep) {
  for (float scale : {1.0f, 2.0f, 0.25f}) {
    SCOPED_TRACE(scale);
    m_Time->SetTimeScale(scale);
    StartRunning();
    const double before = m_Time->GetCurTime();
    Frame(0.5);
    const float step = (1.0f / 3.0f) * scale;
    EXPECT_EQ(m_Time->GetCurTime(), before + step);
  }
}

TEST_F(TimeManagerTest, FramesWithoutElapsedTimeAdvanceTheSmallestStep) {
  for (float scale : {1.0f, 0.0f, 5.0f}) {
    SCOPED_TRACE(scale);
    m_Time->SetTimeScale(scale);
    StartRunning();
    Frame(0.02);
    const double before = m_Time->GetCurTime();
    m_Time->Update();
    m_Time->Update();
    const double smallest = static_cast<double>(1e-5f);
    EXPECT_EQ(m_Time->GetCurTime(), before + smallest + smallest);
  }
}

// 20 ms fixed steps under frames of 35 ms: 1, 2, 2 steps; the fixed clock
// never passes the dynamic one.
TEST_F(TimeManagerTest, FixedStepsForFramesOf35Milliseconds) {
  m_Time->ResetTime();
  m_Time->Update();
  EXPECT_EQ(FixedStepsOfFrame(), std::vector<double>({0.0}));  // the first step runs at 0

  // A nominal step of 1.75 * 0.02 brings the dynamic clock to 0.035.
  m_Time->SetTimeScale(1.75f);
  m_Time->Update();
  m_Time->SetTimeScale(1.0f);
  EXPECT_NEAR(m_Time->GetCurTime(), 0.035, 1e-7);

  const std::vector<std::vector<double>> expected = {{0.02}, {0.04, 0.06}, {0.08, 0.10}};
  for (size_t frame = 0; frame < expected.size(); ++frame) {
    SCOPED_TRACE(frame);
    if (frame > 0) Frame(0.035);
    EXPECT_NEAR(m_Time->GetCurTime(), 0.035 * (frame + 1), 1e-6);
    const std::vector<double> steps = FixedStepsOfFrame();
    ASSERT_EQ(steps.size(), expected[frame].size());
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i], expected[frame][i], 1e-7);
  }
}

// Negative scales would run game time backwards; they are refused like
// scales of 100 and more. 0 (the game's pause) and everything below 100 stay.
TEST_F(TimeManagerTest, TimeScaleTable) {
  struct Case {
    float scale;
    bool accepted;
  };
  const Case cases[] = {{-1.0f, false}, {-0.001f, false}, {0.0f, true}, {0.5f, true},
                        {99.9f, true},  {100.0f, false},  {250.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    m_Time->SetTimeScale(0.75f);
    ConsoleCapture console;
    m_Time->SetTimeScale(c.scale);
    EXPECT_EQ(m_Time->GetTimeScale(), c.accepted ? c.scale : 0.75f);
    EXPECT_EQ(console.Count(kScaleMessage), c.accepted ? 0 : 1) << console.Text();
    if (!c.accepted) {
      EXPECT_NE(console.Text().find("Runtime/Input/TimeManager"), std::string::npos);
    }
  }
}

TEST_F(TimeManagerTest, ZeroScaleStopsGameTime) {
  StartRunning();
  Frame(0.02);
  m_Time->SetTimeScale(0.0f);
  const double stopped = m_Time->GetCurTime();
  for (int i = 0; i < 3; ++i) Frame(0.1);
  EXPECT_EQ(m_Time->GetCurTime(), stopped);
  EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
  m_Time->SetTimeScale(1.0f);
  Frame(0.05);
  EXPECT_NEAR(m_Time->GetCurTime(), stopped + 0.05, 1e-9);
}

TEST_F(TimeManagerTest, NominalStepAfterPauseAndLevelLoad) {
  StartRunning();
  Frame(0.5);
  m_Time->DidLoadLevel();
  EXPECT_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
  const double before = m_Time->GetCurTime();
  m_Time->RequestNominalStep();
  Frame(30.0);  // a long pause
  EXPECT_EQ(m_Time->GetCurTime(), before + 0.02f);
  EXPECT_NEAR(m_Time->GetTimeSinceLevelLoad(), 0.02, 1e-7);
  EXPECT_NEAR(m_Time->GetRealtimeSinceStartup(), 30.5, 1e-9);
}

TEST_F(TimeManagerTest, ConsistencyClampsTheFixedStep) {
  m_Time->SetMaximumTimestep(0.25f);
  m_Time->SetFixedDeltaTime(20.0f);
  EXPECT_EQ(m_Time->GetFixedDeltaTime(), 10.0f);
  EXPECT_GE(m_Time->GetMaximumTimestep(), 10.0f);
  m_Time->SetFixedDeltaTime(0.0f);
  EXPECT_EQ(m_Time->GetFixedDeltaTime(), 0.0001f);
  EXPECT_EQ(m_Time->GetFixedTime().inverseDeltaTime, 1.0f / 0.0001f);
}

// A clock whose sleep moves it by the time slept (as real time does), over
// the test's shell; it counts the sleeps.
class SleepingClock : public TimeManagerClock {
 public:
  explicit SleepingClock(shell::DeterministicShell& shell) : m_Shell(shell) {}
  double GetTimeSinceStartup() const override { return ::GetTimeSinceStartup(); }
  void Sleep(double seconds) const override {
    ++sleeps;
    m_Shell.AdvanceSeconds(seconds);
  }
  mutable int sleeps = 0;

 private:
  shell::DeterministicShell& m_Shell;
};

// Without a limit the limiter never waits; with 1000 frames a second it
// waits at most 0.9 ms, on the clock's own sleep, and not at all once the
// frame took longer than that.
TEST_F(TimeManagerTest, SyncWaitsOnTheClockAtMostTheFrameOfTheLimit) {
  TimeManagerClock& previous = GetTimeManagerClock();
  SleepingClock clock(*m_Shell);
  SetTimeManagerClock(&clock);
  for (int limit : {0, 0, -5}) {
    const double before = ::GetTimeSinceStartup();
    m_Time->Sync(limit);
    EXPECT_EQ(::GetTimeSinceStartup(), before) << limit;
    EXPECT_EQ(m_Time->GetLastSyncTime(), before);
  }
  EXPECT_EQ(clock.sleeps, 0);
  const double start = ::GetTimeSinceStartup();
  m_Time->Sync(1000);
  const double waited = ::GetTimeSinceStartup() - start;
  EXPECT_EQ(clock.sleeps, 1);
  EXPECT_GT(waited, 0.0008);
  EXPECT_LE(waited, 0.0009 + 1e-9);
  m_Shell->AdvanceSeconds(0.002);
  m_Time->Sync(1000);
  EXPECT_EQ(clock.sleeps, 1);
  EXPECT_EQ(m_Time->GetLastSyncTime(), ::GetTimeSinceStartup());
  SetTimeManagerClock(&previous);
}

// On a clock that only frames move (the simulated clock of a fixed frame
// rate, whose sleep returns at once) a limit below the frame rate is met by
// the clock: no real waiting, and the last sync time never runs ahead of
// now, so no frame waits longer than the one before.
TEST_F(TimeManagerTest, SyncOnAClockThatOnlyFramesMoveNeverWaitsInRealTime) {
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < 40; ++frame) {
    m_Shell->AdvanceSeconds(1.0 / 60);
    m_Time->Sync(30);
    EXPECT_LE(m_Time->GetLastSyncTime(), ::GetTimeSinceStartup()) << frame;
    m_Time->Update();
  }
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
  // The game still runs at the clock's rate.
  EXPECT_NEAR(m_Time->GetDeltaTime(), 1.0 / 60, 1e-6);
}

}  // namespace
