#pragma once
// Coroutine: the native record of one running script coroutine, an
// enumerator that the engine steps and that decides, by what each step
// yields, when it is stepped again (next frame, after seconds, after the
// fixed step, at the end of the frame, when another coroutine ends, when an
// asynchronous operation or a download completes). Every continuation is a
// delayed call (or an operation's or download's callback) holding one
// reference; the record is freed when the count reaches 0, unless a managed
// KorvoEngine.Coroutine still points at it, whose finaliser queues the
// release to the main thread (MainThreadReleaseQueue). Main thread only.
#include <cstdint>

#include "Runtime/BaseClasses/IntrusiveList.h"

class Object;
class MonoBehaviour;
class AsyncOperation;
struct MonoObject;
struct MonoMethod;

struct Coroutine {
  typedef uint8_t (*MoveNextEntry)(MonoObject* enumerator, MonoObject** exception);
  typedef MonoObject* (*CurrentEntry)(MonoObject* enumerator, MonoObject** exception);

  Coroutine() : m_CoroutineNode(this), m_FinishedNode(this) {}
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;

  MonoObject* m_CoroutineEnumerator = nullptr;
  uint32_t m_CoroutineEnumeratorGCHandle = 0;  // strong, pinned
  MonoMethod* m_CoroutineMethod = nullptr;     // null when started from an enumerator object
  MonoMethod* m_MoveNext = nullptr;
  MonoMethod* m_Current = nullptr;
  void* m_CoroutineEntry = nullptr;  // not read
  MoveNextEntry m_MoveNextEntry = nullptr;
  CurrentEntry m_CurrentEntry = nullptr;
  MonoBehaviour* m_Behaviour = nullptr;  // null once stopped
  int m_RefCount = 1;
  bool m_IsReferencedByMono = false;
  bool m_DoneRunning = false;
  Coroutine* m_ContinueWhenFinished = nullptr;  // the one waiter
  Coroutine* m_WaitingFor = nullptr;
  AsyncOperation* m_AsyncOperation = nullptr;  // retained while waited for
  ListNode<Coroutine> m_CoroutineNode;
  // While done but still named by a managed object: in the list of such
  // records, freed at the latest when the runtime shuts down.
  ListNode<Coroutine> m_FinishedNode;

  // One step and its yield dispatch.
  static void Run(Coroutine* coroutine);
  // The callback of every continuation: runs the step when object is still
  // the record's owner, else reports "Coroutine continue failure".
  static void Continue(Object* object, void* userData);
  // Gives one reference back; at 0 the record detaches and, unless a managed
  // object refers to it, is freed. The clean-up of every continuation.
  static void Release(void* userData);
  // The managed object's share: the internal call
  // "KorvoEngine.Coroutine::ReleaseCoroutine", run on the main thread.
  static void CleanupCoroutineFromScript(void* userData);
  // Steps the enumerator: true to go on; false when it ended or threw.
  static bool InvokeMoveNext(Coroutine* coroutine, MonoObject** exception);

  // Records alive in this process (tests and leak checks).
  static int GetLiveCount();
  // Frees the done records whose managed objects were never finalised; the
  // runtime's shutdown calls it once no managed code runs any more.
  static void FreeFinishedRecords();
};
