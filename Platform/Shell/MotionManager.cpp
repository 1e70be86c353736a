/*
 * Holds one process-wide motion hardware record that the feed functions write and every manager
 * reads. A manager only records which updates run and their intervals. It hands out pointers into
 * the shared record, and these show the latest feed.
 */
#include "Platform/Shell/MotionManager.h"

namespace shell {

namespace {
MotionHardware gHardware;
}

MotionHardware& GetMotionHardware() { return gHardware; }

// Assigning a fresh value clears the readings and restores both flags.
void ResetMotionHardware() { gHardware = MotionHardware(); }

std::unique_ptr<MotionManager> MotionManager::CreateByClassName(const std::string& className) {
  // Only the exact class name matches, and only while the hardware says the class exists.
  if (className != "CMMotionManager" || !gHardware.hasMotionManagerClass) return nullptr;
  return std::unique_ptr<MotionManager>(new MotionManager);
}

MotionManager::~MotionManager() = default;

bool MotionManager::IsGyroAvailable() const { return gHardware.hasGyroscope; }

const GyroData* MotionManager::GetGyroData() const {
  // Needs the updates running, a gyroscope present and at least one reading fed.
  return m_GyroActive && gHardware.hasGyroscope && gHardware.hasGyroReading ? &gHardware.gyro : nullptr;
}

const DeviceMotion* MotionManager::GetDeviceMotion() const {
  return m_DeviceMotionActive && gHardware.hasGyroscope && gHardware.hasDeviceMotionReading
             ? &gHardware.deviceMotion
             : nullptr;
}

void FeedGyroscope(double rx, double ry, double rz) {
  gHardware.gyro.rotationRate = RotationRate{rx, ry, rz};
  // The gyroscope feed also sets the device motion's rate and marks a device-motion reading
  // present.
  gHardware.deviceMotion.rotationRate = gHardware.gyro.rotationRate;
  gHardware.hasGyroReading = true;
  gHardware.hasDeviceMotionReading = true;
}

void FeedDeviceMotion(const DeviceMotion& motion) {
  gHardware.deviceMotion = motion;
  gHardware.hasDeviceMotionReading = true;
}

}  // namespace shell
