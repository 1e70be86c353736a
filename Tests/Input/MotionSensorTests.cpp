// The accelerometer samples of an input frame and the gyroscope over the
// shell's motion manager.
#include <gtest/gtest.h>

#include "Platform/Shell/MotionManager.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Tests/Input/InputTestEnvironment.h"

namespace {

class MotionSensorTest : public InputManagerFixture {
 protected:
  // Sensor state and the shell's motion hardware are reset before touch input starts, so each test
  // begins with no samples and no gyroscope running.
  void SetUp() override {
    InputManagerFixture::SetUp();
    ResetAccelerometerForTests();
    ResetGyroscopeForTests();
    shell::ResetMotionHardware();
    InitializeTouchInput();
  }
  void TearDown() override {
    // Resetting the hardware again means a test that turns off hasGyroscope or
    // hasMotionManagerClass leaves neither off for later tests.
    ShutdownTouchInput();
    ResetGyroscopeForTests();
    shell::ResetMotionHardware();
    InputManagerFixture::TearDown();
  }
};

TEST_F(MotionSensorTest, SamplesOfOneInputFrameAreKeptUntilTheNextFramesFirst) {
  // Before any sample, the current value is zero and the list is empty.
  EXPECT_EQ(GetAcceleration().x, 0.0f);
  EXPECT_TRUE(GetAccelerationEvents().empty());

  SetAcceleration(0.1f, 0.2f, -1.0f, 100.0);
  SetAcceleration(0.2f, 0.3f, -1.0f, 100.01);
  SetAcceleration(0.3f, 0.4f, -0.9f, 100.03);
  const std::vector<AccelerationEvent>& events = GetAccelerationEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].deltaTime, 0.0f);  // the first sample ever
  // deltaTime is the gap to the previous sample's timestamp: 100.01 - 100.0 = 0.01 and 100.03 -
  // 100.01 = 0.02.
  EXPECT_NEAR(events[1].deltaTime, 0.01f, 1e-6f);
  EXPECT_NEAR(events[2].deltaTime, 0.02f, 1e-6f);
  EXPECT_EQ(events[2].x, 0.3f);
  // GetAcceleration holds the last sample of the list.
  EXPECT_EQ(GetAcceleration().y, 0.4f);
  EXPECT_EQ(GetAcceleration().z, -0.9f);

  // Still there during the next frame's loop; the next frame's first sample
  // starts a new list.
  AgeTouchPhases();
  EXPECT_EQ(GetAccelerationEvents().size(), 3u);
  SetAcceleration(0.0f, 0.0f, -1.0f, 100.05);
  ASSERT_EQ(GetAccelerationEvents().size(), 1u);
  // The gap carries across the boundary: 100.05 - 100.03 = 0.02, measured from the last sample of
  // the previous list.
  EXPECT_NEAR(GetAccelerationEvents()[0].deltaTime, 0.02f, 1e-6f);

  // Shutdown clears both the list and the current value.
  ShutdownTouchInput();
  EXPECT_TRUE(GetAccelerationEvents().empty());
  EXPECT_EQ(GetAcceleration().z, 0.0f);
}

TEST_F(MotionSensorTest, AGyroscopeIsReadEveryFrameOnceStarted) {
  // Before StartGyroscope, an update leaves the neutral state: identity attitude (w 1) and zero
  // rates.
  UpdateGyroscope();
  EXPECT_EQ(GetMotionState().attitude.w, 1.0f);
  EXPECT_EQ(GetMotionState().rotationRate.x, 0.0f);

  StartGyroscope();
  ASSERT_TRUE(IsGyroscopeRunning());
  // Started with no interval set, the update interval in use is 1/30 s.
  EXPECT_FLOAT_EQ(GetGyroUpdateIntervalInUse(), 1.0f / 30.0f);
  // No reading yet: neutral values.
  UpdateGyroscope();
  EXPECT_EQ(GetMotionState().rotationRate.y, 0.0f);

  // Without device motion, the raw gyroscope reading fills both rotationRate and
  // rotationRateUnbiased.
  shell::FeedGyroscope(0.5, -0.25, 2.0);
  UpdateGyroscope();
  EXPECT_EQ(GetMotionState().rotationRate.x, 0.5f);
  EXPECT_EQ(GetMotionState().rotationRateUnbiased.y, -0.25f);

  shell::DeviceMotion motion;
  motion.attitude = {0.0, 0.6, 0.0, 0.8};
  motion.gravity = {0.0, -1.0, 0.0};
  motion.userAcceleration = {0.1, 0.0, 0.0};
  motion.rotationRate = {0.0, 0.0, 1.0};
  shell::FeedDeviceMotion(motion);
  UpdateGyroscope();
  // Device motion supplies attitude, gravity, user acceleration and the unbiased rate, while
  // rotationRate keeps the raw reading.
  const MotionState& state = GetMotionState();
  EXPECT_EQ(state.attitude.y, 0.6f);
  EXPECT_EQ(state.attitude.w, 0.8f);
  EXPECT_EQ(state.gravity.y, -1.0f);
  EXPECT_EQ(state.userAcceleration.x, 0.1f);
  EXPECT_EQ(state.rotationRateUnbiased.z, 1.0f);
  EXPECT_EQ(state.rotationRate.x, 0.5f);  // the raw gyroscope's own reading
}

TEST_F(MotionSensorTest, WithoutAGyroscopeTheAttemptIsMadeOnce) {
  // The first start fails without a gyroscope, and that failed attempt is remembered.
  shell::GetMotionHardware().hasGyroscope = false;
  StartGyroscope();
  EXPECT_FALSE(IsGyroscopeRunning());
  // The attempt is not retried once a gyroscope would be there.
  shell::GetMotionHardware().hasGyroscope = true;
  StartGyroscope();
  EXPECT_FALSE(IsGyroscopeRunning());
  // Not running, so a reading fed now is not picked up by the update.
  shell::FeedGyroscope(1, 1, 1);
  UpdateGyroscope();
  EXPECT_EQ(GetMotionState().rotationRate.x, 0.0f);

  // No motion framework at all.
  ResetGyroscopeForTests();
  shell::GetMotionHardware().hasMotionManagerClass = false;
  StartGyroscope();
  EXPECT_FALSE(IsGyroscopeRunning());
  EXPECT_EQ(shell::MotionManager::CreateByClassName("CMMotionManager"), nullptr);
  shell::GetMotionHardware().hasMotionManagerClass = true;
  // With the class available, an unknown class name still yields null.
  EXPECT_EQ(shell::MotionManager::CreateByClassName("NoSuchClass"), nullptr);
}

}  // namespace
