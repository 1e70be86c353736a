#pragma once
// The device's motion as the engine sees it: the accelerometer samples of
// the current input frame (the input frame of the touch input) with the
// current acceleration, and the gyroscope and device-motion values of the
// motion manager, which is looked up by class name at run time so that the
// player also runs where there is none. Main thread only.
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct AccelerationEvent {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  // Seconds since the previous sample; 0 for the first sample ever.
  float deltaTime = 0.0f;
};

// The shell's accelerometer delegate calls it for every sample (units of
// gravity; timestamp in seconds of the platform clock).
void SetAcceleration(float x, float y, float z, double timestamp);
// The first sample of a new input frame discards the previous frame's list.
void AddAccelerationEvent(float x, float y, float z, double timestamp);
// No events; current acceleration (0, 0, 0).
void ClearAccelerationEvents();
// No events; the current acceleration stays. While the player is paused no
// input frame passes, so the samples of the whole pause gather in one list:
// resuming drops them.
void DiscardAccelerationEvents();
Vector3f GetAcceleration();
const std::vector<AccelerationEvent>& GetAccelerationEvents();
// Forgets the last sample's frame and timestamp as well (a fresh process).
void ResetAccelerometerForTests();

// Starts the gyroscope and device-motion updates when a motion manager class
// exists and reports a gyroscope; an unsuccessful attempt is never retried.
void StartGyroscope();
// Once a frame while the player runs: copies the motion manager's values
// (neutral values without a manager: zeros, identity attitude).
void UpdateGyroscope();
// Whether a started motion manager is kept.
bool IsGyroscopeRunning();

struct MotionState {
  Vector3f rotationRate;
  Vector3f rotationRateUnbiased;
  Vector3f gravity;
  Vector3f userAcceleration;
  Quaternionf attitude{0.0f, 0.0f, 0.0f, 1.0f};
};
const MotionState& GetMotionState();
// The gyroscope's update interval in seconds (1/30 s), and the one in use
// since the updates started (0 before).
float GetGyroUpdateInterval();
void SetGyroUpdateInterval(float seconds);
float GetGyroUpdateIntervalInUse();
// Drops the motion manager and the failed-attempt mark (tests).
void ResetGyroscopeForTests();
