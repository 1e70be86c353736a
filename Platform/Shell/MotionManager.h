#pragma once
// The motion framework's stand-in: a motion manager found by class name at
// run time ("CMMotionManager"), with gyroscope and device-motion updates.
// The sensor readings come from the process's motion hardware, which the
// input script (or a test) feeds; a manager reports them only while its
// updates run and once a reading has arrived. Main thread only.
#include <memory>
#include <string>

namespace shell {

struct RotationRate {
  double x = 0.0, y = 0.0, z = 0.0;
};
struct Acceleration {
  double x = 0.0, y = 0.0, z = 0.0;
};
struct AttitudeQuaternion {
  double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};
struct GyroData {
  RotationRate rotationRate;
};
struct DeviceMotion {
  AttitudeQuaternion attitude;
  RotationRate rotationRate;
  Acceleration gravity;
  Acceleration userAcceleration;
};

class MotionManager {
 public:
  // The class lookup of the platform's object runtime: a new manager when
  // className names the motion manager class and the hardware has it, else
  // null.
  static std::unique_ptr<MotionManager> CreateByClassName(const std::string& className);
  ~MotionManager();
  MotionManager(const MotionManager&) = delete;
  MotionManager& operator=(const MotionManager&) = delete;

  bool IsGyroAvailable() const;
  void StartGyroUpdates() { m_GyroActive = true; }
  void StopGyroUpdates() { m_GyroActive = false; }
  void StartDeviceMotionUpdates() { m_DeviceMotionActive = true; }
  void StopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
  void StopAccelerometerUpdates() { m_AccelerometerActive = false; }
  void SetGyroUpdateInterval(double seconds) { m_GyroUpdateInterval = seconds; }
  void SetDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionUpdateInterval = seconds; }

  bool IsGyroActive() const { return m_GyroActive; }
  bool IsDeviceMotionActive() const { return m_DeviceMotionActive; }
  bool IsAccelerometerActive() const { return m_AccelerometerActive; }
  double GetGyroUpdateInterval() const { return m_GyroUpdateInterval; }
  double GetDeviceMotionUpdateInterval() const { return m_DeviceMotionUpdateInterval; }

  // The latest readings; null while the updates are stopped or before the
  // first reading. Owned by the hardware; valid until the next feed.
  const GyroData* GetGyroData() const;
  const DeviceMotion* GetDeviceMotion() const;

 private:
  MotionManager() = default;
  bool m_GyroActive = false;
  bool m_DeviceMotionActive = false;
  bool m_AccelerometerActive = false;
  double m_GyroUpdateInterval = 0.01;
  double m_DeviceMotionUpdateInterval = 0.01;
};

// The process's motion hardware: whether the motion class and a gyroscope
// exist (both by default) and the latest readings.
struct MotionHardware {
  bool hasMotionManagerClass = true;
  bool hasGyroscope = true;
  bool hasGyroReading = false;
  bool hasDeviceMotionReading = false;
  GyroData gyro;
  DeviceMotion deviceMotion;
};
MotionHardware& GetMotionHardware();
// Back to the defaults: no readings, class and gyroscope present.
void ResetMotionHardware();

// A gyroscope reading (radians per second): the raw rate and the device
// motion's unbiased rate; attitude, gravity and user acceleration keep the
// last device-motion reading.
void FeedGyroscope(double rx, double ry, double rz);
// A whole device-motion reading.
void FeedDeviceMotion(const DeviceMotion& motion);

}  // namespace shell
