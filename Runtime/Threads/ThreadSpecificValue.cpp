#include "Runtime/Threads/ThreadSpecificValue.h"

#include "Runtime/Utilities/LogAssert.h"

ThreadSpecificValue::ThreadSpecificValue() {
  int rc = pthread_key_create(&m_Key, nullptr);
  AssertIf(rc != 0);
}

ThreadSpecificValue::~ThreadSpecificValue() {
  int rc = pthread_key_delete(m_Key);
  AssertIf(rc != 0);
}

void* ThreadSpecificValue::GetValue() const { return pthread_getspecific(m_Key); }

void ThreadSpecificValue::SetValue(void* value) { pthread_setspecific(m_Key, value); }
