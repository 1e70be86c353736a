#include "Runtime/Threads/Thread.h"

#include <cerrno>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {
// Reports carry the engine's fixed source name and line for each message,
// whatever the layout of this file.
constexpr const char* kThreadSource = "Runtime/Threads/Thread";
}  // namespace

ThreadID& Thread::mainThreadId = CurrentThread::mainThreadId;

Thread::Thread() = default;

Thread::~Thread() {
  if (IsRunning() || m_HasThread) ReportLogMessage("***Thread was not cleaned up!***", 0, kThreadSource, 312, kError);
}

bool Thread::ThreadHasEnded(int error) const { return error == ESRCH || !m_Running.load(); }

void* Thread::ThreadMain(void* self) {
  Thread* thread = static_cast<Thread*>(self);
  void* result = thread->m_Entry(thread->m_UserData);
  // Release: everything the entry wrote is visible to whoever sees running cleared.
  thread->m_Running.store(false, std::memory_order_seq_cst);
  return result;
}

void Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor) {
  m_UserData = userData;
  m_Entry = entry;
  m_QuitRequested.store(false);
  m_Running.store(true);
  m_StartPriority = 0;

  pthread_attr_t attr;
  pthread_attr_t* attrPtr = nullptr;
  if (stackSize != 0) {
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackSize);
    attrPtr = &attr;
  }
  int rc = pthread_create(&m_Thread, attrPtr, &Thread::ThreadMain, this);
  if (attrPtr) pthread_attr_destroy(attrPtr);
  if (rc != 0) {
    // No thread exists to clear the flag or to be joined.
    m_Running.store(false);
    ReportLogMessage("pthread_create(&m_Thread, attr, ThreadMain, this)", rc, kThreadSource, __LINE__, kError);
    return;
  }
  m_HasThread = true;

  int outputPolicy = 0;
  sched_param param = {};
  rc = pthread_getschedparam(m_Thread, &outputPolicy, &param);
  // A thread whose entry has already returned has no priority left to read
  // or set; the kernel then answers ESRCH or, once the thread id is gone,
  // EPERM. Neither is a failure.
  if (rc != 0 && !ThreadHasEnded(rc))
    ReportLogMessage("pthread_getschedparam(m_Thread, &outputPolicy, &param)", rc, kThreadSource, 347, kError);
  m_StartPriority = param.sched_priority;
  m_Processor = processor;

  if (rc == 0 && m_Priority != kNormalPriority) ApplyPriority(m_Priority);
}

void Thread::SetPriority(int level) {
  if (IsRunning() && m_HasThread && level != m_Priority) ApplyPriority(level);
  m_Priority = level;
}

void Thread::ApplyPriority(int level) {
  int policy = 0;
  sched_param param = {};
  // A thread that ended meanwhile has no priority to change; not a failure.
  int rc = pthread_getschedparam(m_Thread, &policy, &param);
  if (rc != 0) {
    if (!ThreadHasEnded(rc))
      ReportLogMessage("pthread_getschedparam(m_Thread, &policy, &param)", 0, kThreadSource, 75, kError);
    return;
  }
  const int minPriority = sched_get_priority_min(policy);
  const int maxPriority = sched_get_priority_max(policy);
  switch (level) {
    case kBelowNormalPriority:
      param.sched_priority = minPriority + (m_StartPriority - minPriority) / 2;
      break;
    case kNormalPriority:
      param.sched_priority = m_StartPriority;
      break;
    case kHighPriority:
      param.sched_priority = maxPriority;
      break;
    default:  // kLowPriority and unknown levels
      param.sched_priority = minPriority;
      break;
  }
  rc = pthread_setschedparam(m_Thread, policy, &param);
  if (rc != 0 && rc != ESRCH)
    ReportLogMessage("pthread_setschedparam(m_Thread, policy, &param)", 0, kThreadSource, 108, kError);
}

void Thread::WaitForExit(bool signalQuit) {
  if (IsRunning() && signalQuit) m_QuitRequested.store(true, std::memory_order_release);
  if (m_HasThread) {
    const int rc = pthread_join(m_Thread, nullptr);
    if (rc != 0) ReportLogMessageString(Format("Error joining threads: %d", rc), 0, kThreadSource, 367, kError);
    m_HasThread = false;
    m_Thread = 0;
  }
  if (IsRunning()) ReportLogMessage("Thread shouldn't be running anymore", 0, kThreadSource, 373, kError);
  m_Running.store(false);
}

