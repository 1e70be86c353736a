#pragma once
// The shared accelerometer: one delegate at a time receives the samples,
// which come from the input script (there is no sensor here). The update
// interval is kept as asked; samples arrive when the script has them.
// Main thread.

namespace shell {

struct AccelerometerSample {
  double x = 0, y = 0, z = 0;  // in g
  double timestamp = 0;        // seconds on the platform clock
};

class AccelerometerDelegate {
 public:
  virtual ~AccelerometerDelegate() = default;
  virtual void accelerometerDidAccelerate(const AccelerometerSample& acceleration) = 0;
};

class Accelerometer {
 public:
  static Accelerometer& Shared();

  // Not owned; null stops delivery.
  void SetDelegate(AccelerometerDelegate* delegate) { m_Delegate = delegate; }
  AccelerometerDelegate* GetDelegate() const { return m_Delegate; }
  void SetUpdateInterval(double seconds) { m_UpdateInterval = seconds; }
  double GetUpdateInterval() const { return m_UpdateInterval; }

  // Hands a sample to the delegate; answers false when there is none.
  bool Deliver(const AccelerometerSample& acceleration);

 private:
  AccelerometerDelegate* m_Delegate = nullptr;
  double m_UpdateInterval = 0.0;
};

}  // namespace shell
