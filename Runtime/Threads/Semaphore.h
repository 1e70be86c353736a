#pragma once
// Counting semaphore starting at 0. Platform failures are reported and the
// operation returns.
#include <semaphore.h>

class Semaphore {
 public:
  Semaphore();
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Posts one signal.
  void Signal();
  // Blocks until a signal is available and consumes it.
  void WaitForSignal();

 private:
  sem_t m_Semaphore;
};
