/*
 * Keeps one function-local Accelerometer for the process and passes each sample to its delegate,
 * answering false when none is set.
 */
#include "Platform/Shell/Accelerometer.h"

namespace shell {

Accelerometer& Accelerometer::Shared() {
  static Accelerometer accelerometer;
  return accelerometer;
}

bool Accelerometer::Deliver(const AccelerometerSample& acceleration) {
  if (!m_Delegate) return false;
  m_Delegate->accelerometerDidAccelerate(acceleration);
  return true;
}

}  // namespace shell
