#pragma once
// AsyncOperation: something that runs in the background and that scripts
// wait for (a coroutine that yields it, or polls its progress). Reference
// counted: the creator holds one reference, the preload manager's queue
// another until the operation has completed; the last Release deletes it.
#include "Runtime/Threads/Mutex.h"

class Object;

class AsyncOperation {
 public:
  typedef void (*CompletionCallback)(Object* object, void* userData);
  typedef void (*CleanupCallback)(void* userData);

  AsyncOperation() = default;
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  virtual bool IsDone() = 0;
  virtual float GetProgress() = 0;
  virtual int GetPriority() { return 0; }
  virtual void SetPriority(int) {}

  void Retain();
  // Deletes the operation when the last reference goes.
  void Release();
  int GetReferenceCount();

  // The waiting coroutine: the behaviour is kept as its instance id (null: 0).
  void SetCoroutineCallback(CompletionCallback completion, Object* behaviour, void* userData,
                            CleanupCallback cleanup);
  bool HasCoroutineCallback() const { return m_Completion != nullptr; }
  // Completes the waiting coroutine, when its behaviour still exists, and
  // cleans its record up in any case.
  void InvokeCoroutine();
  // Cleans the waiting coroutine's record up without completing it.
  void CleanCoroutine();

 protected:
  // Only Release deletes.
  virtual ~AsyncOperation() = default;

 private:
  Mutex m_Mutex;
  int m_ReferenceCount = 1;  // m_Mutex
  CompletionCallback m_Completion = nullptr;
  CleanupCallback m_Cleanup = nullptr;
  void* m_UserData = nullptr;
  int m_CallbackObject = 0;
};
