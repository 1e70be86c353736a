#pragma once
// The engine's mutex. Always recursive: the holder may lock it again and it
// is free after as many unlocks as locks.
#include <pthread.h>

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock();
  void Unlock();
  // True when the lock was taken (always by the thread already holding it).
  bool TryLock();
  // True when the calling thread cannot take the lock right now.
  bool IsLocked();

  // Holds the mutex for the scope.
  class AutoLock {
   public:
    explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~AutoLock() { m_Mutex.Unlock(); }
    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;

   private:
    Mutex& m_Mutex;
  };

 private:
  pthread_mutex_t m_Mutex;
};
