#include "Runtime/Threads/CurrentThreadID.h"

#include <cmath>

ThreadID CurrentThread::mainThreadId = 0;

timespec CurrentThread::SleepInterval(double seconds) {
  const float wholeSeconds = std::floor(static_cast<float>(seconds));
  const long microseconds = static_cast<long>((seconds - wholeSeconds) * 1000000.0);
  timespec interval;
  interval.tv_sec = static_cast<time_t>(wholeSeconds);
  // Single precision can round a value just below a whole second up to it.
  interval.tv_nsec = microseconds > 0 ? microseconds * 1000 : 0;
  return interval;
}

void CurrentThread::Sleep(double seconds) {
  const timespec interval = SleepInterval(seconds);
  nanosleep(&interval, nullptr);
}
