/*
 * Keeps the accelerometer's samples and the gyroscope's motion manager in two file-level states.
 * Samples arrive through AddAccelerationEvent, which starts a fresh list when the input frame has
 * moved on, so readers see only the current frame's samples. StartGyroscope creates the manager at
 * most once. UpdateGyroscope then copies its readings into MotionState each frame, and the getters
 * return that copy.
 */
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"

#include <memory>

#include "Platform/Shell/MotionManager.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

namespace {

// lastFrame is the input frame of the newest sample. lastTimestamp starts at -1, so the first
// sample gets a deltaTime of 0.
struct Accelerometer {
  Vector3f current;
  std::vector<AccelerationEvent> events;
  uint32_t lastFrame = 0;
  double lastTimestamp = -1.0;
};

// attemptFailed stops StartGyroscope for good. updateIntervalInUse stays 0 until a start succeeds;
// changing updateInterval later does not reach the running manager.
struct Gyroscope {
  std::unique_ptr<shell::MotionManager> manager;
  bool attemptFailed = false;
  float updateInterval = 1.0f / 30.0f;
  float updateIntervalInUse = 0.0f;
  MotionState state;
};

Accelerometer gAccelerometer;
Gyroscope gGyroscope;

Vector3f ToVector(double x, double y, double z) {
  return Vector3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

}  // namespace

void SetAcceleration(float x, float y, float z, double timestamp) { AddAccelerationEvent(x, y, z, timestamp); }

void AddAccelerationEvent(float x, float y, float z, double timestamp) {
  Accelerometer& a = gAccelerometer;
  // Clearing also zeroes current, which the new sample sets again below.
  if (a.lastFrame != GetInputFrame()) ClearAccelerationEvents();
  AccelerationEvent event;
  event.x = x;
  event.y = y;
  event.z = z;
  // Example: samples at 10.00 s and 10.02 s give 0.02. A previous timestamp at or below 0, such as
  // the initial -1, gives 0.
  event.deltaTime = a.lastTimestamp > 0.0 ? static_cast<float>(timestamp - a.lastTimestamp) : 0.0f;
  a.events.push_back(event);
  a.current = Vector3f(x, y, z);
  a.lastTimestamp = timestamp;
  a.lastFrame = GetInputFrame();
}

void DiscardAccelerationEvents() {
  // Swapped out: clear alone would keep the pause's whole capacity.
  std::vector<AccelerationEvent>().swap(gAccelerometer.events);
}

void ClearAccelerationEvents() {
  gAccelerometer.events.clear();
  gAccelerometer.current = Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetAcceleration() { return gAccelerometer.current; }

const std::vector<AccelerationEvent>& GetAccelerationEvents() { return gAccelerometer.events; }

void ResetAccelerometerForTests() { gAccelerometer = Accelerometer(); }

void StartGyroscope() {
  Gyroscope& g = gGyroscope;
  if (g.manager || g.attemptFailed) return;
  // Looked up by class name so the player still runs where the class is absent; a null result
  // marks the attempt failed.
  std::unique_ptr<shell::MotionManager> manager = shell::MotionManager::CreateByClassName("CMMotionManager");
  if (!manager) {
    g.attemptFailed = true;
    return;
  }
  if (manager->IsGyroAvailable()) {
    g.updateIntervalInUse = g.updateInterval;
    manager->StartGyroUpdates();
    manager->StartDeviceMotionUpdates();
    manager->StopAccelerometerUpdates();
    // Set after the updates start; GetGyroUpdateIntervalInUse reports the value copied above.
    manager->SetGyroUpdateInterval(static_cast<double>(g.updateIntervalInUse));
    manager->SetDeviceMotionUpdateInterval(static_cast<double>(g.updateIntervalInUse));
    g.manager = std::move(manager);
  } else {
    manager->StopGyroUpdates();
    manager->StopDeviceMotionUpdates();
    manager->StopAccelerometerUpdates();
    g.attemptFailed = true;
  }
}

void UpdateGyroscope() {
  MotionState& s = gGyroscope.state;
  // Reset first, so a frame without a manager or without data reports zeros and the identity
  // attitude rather than the last frame's values.
  s = MotionState();
  const shell::MotionManager* manager = gGyroscope.manager.get();
  if (!manager) return;
  if (const shell::GyroData* gyro = manager->GetGyroData())
    s.rotationRate = ToVector(gyro->rotationRate.x, gyro->rotationRate.y, gyro->rotationRate.z);
  if (const shell::DeviceMotion* motion = manager->GetDeviceMotion()) {
    const shell::AttitudeQuaternion& q = motion->attitude;
    s.attitude = Quaternionf(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
                             static_cast<float>(q.w));
    s.rotationRateUnbiased = ToVector(motion->rotationRate.x, motion->rotationRate.y, motion->rotationRate.z);
    s.userAcceleration =
        ToVector(motion->userAcceleration.x, motion->userAcceleration.y, motion->userAcceleration.z);
    s.gravity = ToVector(motion->gravity.x, motion->gravity.y, motion->gravity.z);
  }
}

bool IsGyroscopeRunning() { return gGyroscope.manager != nullptr; }

const MotionState& GetMotionState() { return gGyroscope.state; }

float GetGyroUpdateInterval() { return gGyroscope.updateInterval; }

void SetGyroUpdateInterval(float seconds) { gGyroscope.updateInterval = seconds; }

float GetGyroUpdateIntervalInUse() { return gGyroscope.updateIntervalInUse; }

// Clears attemptFailed too, so StartGyroscope may try again.
void ResetGyroscopeForTests() { gGyroscope = Gyroscope(); }
