#pragma once
// The calling thread's identity, the recorded main thread and a sleep of the
// calling thread: what logging and file access ask of threads. Reports
// nothing and needs nothing of the rest of the thread library (which reports
// through the log), so the utilities beneath it can use it. Thread's names
// for these (Thread::GetCurrentThreadID, IsMainThread, Sleep, ...) forward here.
#include <pthread.h>
#include <time.h>

typedef pthread_t ThreadID;

struct CurrentThread {
  static ThreadID GetID() { return pthread_self(); }
  // False until SetMain has recorded a main thread.
  static bool IsMain() { return mainThreadId != 0 && pthread_equal(mainThreadId, GetID()); }
  // Records the calling thread as the main thread (engine initialisation does).
  static void SetMain() { mainThreadId = GetID(); }

  static void Sleep(double seconds);
  // The interval Sleep waits for: whole seconds (after conversion to single
  // precision) and the whole microseconds of the rest, in nanoseconds.
  static timespec SleepInterval(double seconds);

  // Unset (0) until engine initialisation records it.
  static ThreadID mainThreadId;
};
