#include "Runtime/Threads/ThreadSpecificValue.h"

#include "Runtime/Utilities/LogAssert.h"

// The failed check is reported with the engine's fixed source name and lines.
ThreadSpecificValue::ThreadSpecificValue() {
  int rc = pthread_key_create(&m_Key, nullptr);
  if (rc != 0) ReportLogMessage("rc != 0", 0, "Runtime/Threads/ThreadSpecificValue", 15, kError);
}

ThreadSpecificValue::~ThreadSpecificValue() {
  int rc = pthread_key_delete(m_Key);
  if (rc != 0) ReportLogMessage("rc != 0", 0, "Runtime/Threads/ThreadSpecificValue", 33, kError);
}

void* ThreadSpecificValue::GetValue() const { return pthread_getspecific(m_Key); }

void ThreadSpecificValue::SetValue(void* value) { pthread_setspecific(m_Key, value); }
