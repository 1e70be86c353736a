/*
 * Provides the reference counting and the coroutine bookkeeping shared by all asynchronous
 * operations. The count is guarded by the operation's mutex. The waiting coroutine is kept as a
 * callback pair plus the behaviour's instance id. Exactly one of InvokeCoroutine or CleanCoroutine
 * does the work; later calls of either return at once.
 */
#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/BaseClasses/ObjectLookup.h"

void AsyncOperation::Retain() {
  Mutex::AutoLock lock(m_Mutex);
  ++m_ReferenceCount;
}

void AsyncOperation::Release() {
  bool last;
  {
    Mutex::AutoLock lock(m_Mutex);
    // Decrementing and testing under one lock ensures that only one of several concurrent releases
    // sees zero.
    last = --m_ReferenceCount == 0;
  }
  // Outside the lock: the mutex goes with the operation.
  if (last) delete this;
}

int AsyncOperation::GetReferenceCount() {
  Mutex::AutoLock lock(m_Mutex);
  return m_ReferenceCount;
}

void AsyncOperation::SetCoroutineCallback(CompletionCallback completion, Object* behaviour, void* userData,
                                          CleanupCallback cleanup) {
  m_Completion = completion;
  // Keeps the id instead of the pointer, so a behaviour destroyed meanwhile is detected by the
  // lookup in InvokeCoroutine.
  m_CallbackObject = behaviour ? behaviour->GetInstanceID() : 0;
  m_UserData = userData;
  m_Cleanup = cleanup;
}

void AsyncOperation::InvokeCoroutine() {
  if (!m_Completion) return;
  const CompletionCallback completion = m_Completion;
  // Cleared before calling out, so a re-entrant call or a later CleanCoroutine does nothing twice.
  m_Completion = nullptr;
  if (Object* behaviour = InstanceIDToObject(m_CallbackObject)) completion(behaviour, m_UserData);
  // Cleanup runs even when the behaviour is gone, so the user data is always handed back once.
  if (m_Cleanup) m_Cleanup(m_UserData);
}

void AsyncOperation::CleanCoroutine() {
  if (!m_Completion) return;
  m_Completion = nullptr;
  if (m_Cleanup) m_Cleanup(m_UserData);
}
