#pragma once
// A started thread with an entry function, a quit request polled by the entry,
// a priority level and a checked join. A Thread must be joined with
// WaitForExit before it is destroyed.
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstddef>

#include "Runtime/Threads/CurrentThreadID.h"

class Thread {
 public:
  typedef void* (*EntryFunction)(void* userData);

  // Priority levels.
  enum { kLowPriority = 0, kBelowNormalPriority = 1, kNormalPriority = 2, kHighPriority = 4 };

  Thread();
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread. stackSize 0 takes the platform default; the processor
  // hint (-1 = any) is kept but not applied.
  void Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processor = -1);
  // Joins the thread, first asking it to quit when signalQuit is set.
  void WaitForExit(bool signalQuit = true);
  bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
  bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_acquire); }
  // Stores the level and, while running, applies it; a level set before Run
  // is applied when the thread starts.
  void SetPriority(int level);
  int GetPriority() const { return m_Priority; }

  static void Sleep(double seconds) { CurrentThread::Sleep(seconds); }
  // The interval Sleep waits for: whole seconds (after conversion to single
  // precision) and the whole microseconds of the rest, in nanoseconds.
  static timespec SleepInterval(double seconds) { return CurrentThread::SleepInterval(seconds); }

  static ThreadID GetCurrentThreadID() { return CurrentThread::GetID(); }
  static bool IsMainThread() { return CurrentThread::IsMain(); }
  // Records the calling thread as the main thread (engine initialisation does).
  static void SetMainThread() { CurrentThread::SetMain(); }

  // Unset (0) until engine initialisation records it: CurrentThread's record.
  static ThreadID& mainThreadId;

 private:
  static void* ThreadMain(void* self);
  void ApplyPriority(int level);
  // Whether a failed scheduling query only means that the entry has returned.
  bool ThreadHasEnded(int error) const;

  pthread_t m_Thread = 0;
  bool m_HasThread = false;
  int m_StartPriority = 0;
  int m_Processor = -1;
  void* m_UserData = nullptr;
  EntryFunction m_Entry = nullptr;
  std::atomic<bool> m_Running{false};
  std::atomic<bool> m_QuitRequested{false};
  int m_Priority = kNormalPriority;
};
