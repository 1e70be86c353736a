/*
 * Runs managed enumerators as coroutines. CreateCoroutine builds a record holding the enumerator
 * and its MoveNext and Current methods, then runs the first step. Run steps the enumerator, and
 * DispatchYield turns each yielded value into a continuation, each holding one count in
 * m_RefCount. A continuation is a delayed call, a download or async-operation callback, or a wait
 * on another coroutine. Release removes one count; at zero the record finishes, releases any
 * waiter, and is freed, or kept on the finished list while a managed wrapper still refers to it.
 */
#include "Runtime/Mono/Coroutine.h"

#include <atomic>
#include <cstring>
#include <string>

#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/WebDownload.h"
#include "Runtime/Mono/DownloadFeed.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRecordFields.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Modes for resuming: next frame at the dynamic frame rate, at the fixed step, or at the end of
// the frame.
constexpr int kNextFrameMode = DelayedCallManager::kWaitForNextFrame | DelayedCallManager::kRunDynamicFrameRate;
constexpr int kFixedStepMode = DelayedCallManager::kRunFixedFrameRate;
constexpr int kEndOfFrameMode = DelayedCallManager::kEndOfFrame;

// Records allocated but not yet freed, as reported by GetLiveCount.
std::atomic<int> gLiveCoroutines{0};
List<Coroutine> gFinishedRecords;  // main thread

// Steps taken while a coroutine starts may run inside an internal call
// (StartCoroutine_Auto, SendMessage), where the runtime does not allow its
// native-to-managed thunks: those steps use the runtime's invoke.
int gStartingDepth = 0;

// Thunks are used only while no coroutine is starting.
bool UseCompiledEntries() { return gStartingDepth == 0; }

void Report(const std::string& message, int mode, const Object* context) {
  ReportLogMessageString(message, 0, KORVO_FILE, __LINE__, mode, context ? context->GetInstanceID() : 0);
}

// A continuation: one reference, released by the delayed call's clean-up.
void ContinueLater(Coroutine* coroutine, float delay, int mode) {
  // Release is the delayed call's clean-up, so the count drops whether the call runs or is
  // cancelled.
  ++coroutine->m_RefCount;
  CallDelayed(&Coroutine::Continue, PPtr<Object>(coroutine->m_Behaviour), delay, coroutine, 0.0f, &Coroutine::Release,
              mode);
}

MonoObject* InvokeCurrent(Coroutine* coroutine, MonoObject** exception) {
  *exception = nullptr;
  // Chooses between thunk and runtime invoke in the same way as InvokeMoveNext.
  if (coroutine->m_CurrentEntry && UseCompiledEntries()) return coroutine->m_CurrentEntry(coroutine->m_CoroutineEnumerator, exception);
  return mono_runtime_invoke(coroutine->m_Current, coroutine->m_CoroutineEnumerator, nullptr, exception);
}

// Decides the next step from what the enumerator yielded; true when the
// coroutine continues at once (it yielded a finished coroutine).
bool DispatchYield(Coroutine* coroutine, MonoObject* current) {
  MonoBehaviour* owner = coroutine->m_Behaviour;
  MonoManager* manager = GetMonoManager();
  // A null yield, or no manager, resumes next frame.
  if (!current || !manager) {
    ContinueLater(coroutine, 0.0f, kNextFrameMode);
    return false;
  }
  const CommonMonoTypes& common = manager->GetCommonClasses();
  MonoClass* klass = mono_object_get_class(current);
  if (common.waitForSeconds && IsSubclassOf(klass, common.waitForSeconds, false)) {
    // The delay is the first float field of the WaitForSeconds object.
    const float seconds = ReadFirstFieldFloat(current, common.waitForSeconds);
    ContinueLater(coroutine, seconds, kNextFrameMode);
  } else if (common.waitForFixedUpdate && IsSubclassOf(klass, common.waitForFixedUpdate, false)) {
    ContinueLater(coroutine, 0.0f, kFixedStepMode);
  } else if (common.waitForEndOfFrame && IsSubclassOf(klass, common.waitForEndOfFrame, false)) {
    ContinueLater(coroutine, 0.0f, kEndOfFrameMode);
  } else if (common.coroutine && IsSubclassOf(klass, common.coroutine, false)) {
    Coroutine* other = static_cast<Coroutine*>(ReadFirstFieldPointer(current, common.coroutine));
    // A null or finished coroutine does not block, so the caller steps again at once.
    if (!other || other->m_DoneRunning) return true;
    if (other->m_ContinueWhenFinished) {
      Report("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for "
             "another coroutine!",
             kLog, owner);
    } else {
      // The waiter takes a count, which is given back when the awaited coroutine ends, either in
      // Run or in Release.
      other->m_ContinueWhenFinished = coroutine;
      coroutine->m_WaitingFor = other;
      ++coroutine->m_RefCount;
    }
  } else if (common.www && IsSubclassOf(klass, common.www, false)) {
    WebDownload* download = static_cast<WebDownload*>(ReadFirstFieldPointer(current, common.www));
    // CallWhenDone calls Continue when the download finishes, then Release.
    ++coroutine->m_RefCount;
    CallWhenDone(download, &Coroutine::Continue, owner, coroutine, &Coroutine::Release);
  } else if (common.asyncOperation && IsSubclassOf(klass, common.asyncOperation, false)) {
    AsyncOperation* operation = static_cast<AsyncOperation*>(ReadFirstFieldPointer(current, common.asyncOperation));
    if (!operation || operation->IsDone()) {
      ContinueLater(coroutine, 0.0f, kNextFrameMode);
    } else if (!operation->HasCoroutineCallback()) {
      ++coroutine->m_RefCount;
      operation->SetCoroutineCallback(&Coroutine::Continue, owner, coroutine, &Coroutine::Release);
      // The operation is retained while the record points to it; ForgetAsyncOperation or Release
      // drops it.
      operation->Retain();
      coroutine->m_AsyncOperation = operation;
    } else {
      Report("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation "
             "can only be yielded once.",
             kError, owner);
      ContinueLater(coroutine, 0.0f, kNextFrameMode);
    }
  } else {
    // Any other yielded value waits one frame.
    ContinueLater(coroutine, 0.0f, kNextFrameMode);
  }
  return false;
}

// A coroutine that resumes no longer waits for its operation: the record
// lets go of it, so a later wait does not leak it and stopping the
// coroutine does not release the record once more for it.
void ForgetAsyncOperation(Coroutine* coroutine) {
  AsyncOperation* operation = coroutine->m_AsyncOperation;
  if (!operation) return;
  coroutine->m_AsyncOperation = nullptr;
  // The operation's callback is spent once it resumed the coroutine, and its
  // clean-up (run by the operation after this step) releases the reference
  // the wait took; a callback still set is dropped with its clean-up here.
  if (operation->HasCoroutineCallback()) operation->CleanCoroutine();
  operation->Release();
}

void FreeRecord(Coroutine* coroutine) {
  // Taken off the finished list first, so that list never holds a freed node.
  coroutine->m_FinishedNode.RemoveFromList();
  delete coroutine;
  --gLiveCoroutines;
}

}  // namespace

int Coroutine::GetLiveCount() { return gLiveCoroutines.load(); }

bool Coroutine::InvokeMoveNext(Coroutine* coroutine, MonoObject** exception) {
  *exception = nullptr;
  // The thunk returns the bool as a byte, while the runtime invoke returns it boxed. Either way,
  // an exception makes the step report false.
  if (coroutine->m_MoveNextEntry && UseCompiledEntries()) {
    const uint8_t result = coroutine->m_MoveNextEntry(coroutine->m_CoroutineEnumerator, exception);
    return !*exception && result != 0;
  }
  MonoObject* boxed = mono_runtime_invoke(coroutine->m_MoveNext, coroutine->m_CoroutineEnumerator, nullptr, exception);
  return !*exception && boxed && *static_cast<mono_bool*>(mono_object_unbox(boxed)) != 0;
}

void Coroutine::Run(Coroutine* coroutine) {
  MonoBehaviour* owner = coroutine->m_Behaviour;
  const int context = owner ? owner->GetInstanceID() : 0;
  // Dropping the wait first means a resumed coroutine no longer holds its operation.
  ForgetAsyncOperation(coroutine);
  // A yield of a finished coroutine continues at once: the next step runs
  // in this loop, not in a nested call, so any number of them is fine.
  for (;;) {
    // The step's own count keeps the record alive through MoveNext, even if the script stops the
    // coroutine meanwhile.
    ++coroutine->m_RefCount;
    MonoObject* exception = nullptr;
    const bool goesOn = InvokeMoveNext(coroutine, &exception);
    const int noted = coroutine->m_RefCount;
    Release(coroutine);
    // Only this step held it: the coroutine was stopped during MoveNext.
    if (noted == 1) return;
    if (exception) {
      LogMonoException(exception, context);
      return;
    }
    if (!goesOn) {
      // On the last step, a waiting coroutine resumes right here if it still has a behaviour. It
      // then gives back the count it took when it started waiting.
      if (Coroutine* waiter = coroutine->m_ContinueWhenFinished) {
        coroutine->m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        if (waiter->m_Behaviour) Run(waiter);
        Release(waiter);
      }
      return;
    }
    // A coroutine stopped during MoveNext has lost its behaviour and takes no further step.
    if (!coroutine->m_Behaviour) return;
    MonoObject* current = InvokeCurrent(coroutine, &exception);
    if (exception) {
      LogMonoException(exception, context);
      return;
    }
    if (!DispatchYield(coroutine, current)) return;
    // A step that continued at once must still belong to the same behaviour.
    if (coroutine->m_Behaviour != owner) {
      Report("Coroutine continue failure", kError, owner);
      return;
    }
  }
}

void Coroutine::Continue(Object* object, void* userData) {
  Coroutine* coroutine = static_cast<Coroutine*>(userData);
  // Fails when the scheduled behaviour is gone, or when the coroutine no longer belongs to it.
  if (!object || coroutine->m_Behaviour != object) {
    Report("Coroutine continue failure", kError, object);
    return;
  }
  Run(coroutine);
}

void Coroutine::Release(void* userData) {
  Coroutine* coroutine = static_cast<Coroutine*>(userData);
  // Example: with one pending delayed call and no running step, the count is 1; the call's
  // clean-up brings it to 0 and finishes the record.
  if (--coroutine->m_RefCount > 0) return;
  coroutine->m_DoneRunning = true;
  if (Coroutine* waiter = coroutine->m_ContinueWhenFinished) {
    coroutine->m_ContinueWhenFinished = nullptr;
    waiter->m_WaitingFor = nullptr;
    // The waiter is released rather than resumed: its wait count goes, and it ends too if nothing
    // else holds it.
    Release(waiter);
  }
  if (Coroutine* other = coroutine->m_WaitingFor) {
    other->m_ContinueWhenFinished = nullptr;
    coroutine->m_WaitingFor = nullptr;
  }
  coroutine->m_CoroutineNode.RemoveFromList();
  if (AsyncOperation* operation = coroutine->m_AsyncOperation) {
    // Clearing the callback stops the operation from calling back into a finished record.
    operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    coroutine->m_AsyncOperation = nullptr;
    operation->Release();
  }
  if (coroutine->m_CoroutineEnumeratorGCHandle) {
    // Freeing the handle lets the enumerator be collected.
    mono_gchandle_free(coroutine->m_CoroutineEnumeratorGCHandle);
    coroutine->m_CoroutineEnumeratorGCHandle = 0;
  }
  coroutine->m_CoroutineEnumerator = nullptr;
  // A record that a managed wrapper still points to waits on the finished list until the wrapper's
  // clean-up or FreeFinishedRecords.
  if (!coroutine->m_IsReferencedByMono)
    FreeRecord(coroutine);
  else
    gFinishedRecords.PushBack(coroutine->m_FinishedNode);
}

// FreeRecord unlinks each front node, so the loop ends.
void Coroutine::FreeFinishedRecords() {
  while (!gFinishedRecords.empty()) FreeRecord(gFinishedRecords.front().GetData());
}

void Coroutine::CleanupCoroutineFromScript(void* userData) {
  Coroutine* coroutine = static_cast<Coroutine*>(userData);
  // Called from the managed wrapper's side; a record without a wrapper is owned by Release alone.
  if (!coroutine || !coroutine->m_IsReferencedByMono) return;
  // While the coroutine still runs, clearing the flag makes its final Release free the record
  // directly.
  if (coroutine->m_RefCount > 0) {
    coroutine->m_IsReferencedByMono = false;
    return;
  }
  // A record with a zero count should already be off its behaviour's list, so one still on it is
  // reported as an assertion.
  if (coroutine->m_CoroutineNode.IsInList())
    ReportLogMessage("coroutine->m_Node.is_attached()", 0, KORVO_FILE, __LINE__, kError | kAssert);
  coroutine->m_CoroutineNode.RemoveFromList();
  FreeRecord(coroutine);
}

Coroutine* MonoBehaviour::CreateCoroutine(MonoObject* enumerator, MonoMethod* method) {
  MonoClass* klass = mono_object_get_class(enumerator);
  MonoMethod* moveNext = FindMethodByName(klass, "MoveNext", false);
  MonoMethod* current = FindMethodBySuffix(klass, "get_Current");
  // An enumerator needs a parameterless MoveNext and a get_Current method. Otherwise the failure
  // is logged and nothing runs.
  if (!moveNext || !current || GetParameterCount(moveNext) != 0) {
    ReportLogMessageString(method ? "Coroutine '" + GetMethodName(method) + "' couldn't be started!"
                                  : std::string("Coroutine couldn't be started!"),
                           0, KORVO_FILE, __LINE__, kLog, GetInstanceID());
    return nullptr;
  }
  Coroutine* coroutine = new Coroutine;
  ++gLiveCoroutines;
  coroutine->m_CoroutineEnumerator = enumerator;
  // A pinned strong handle keeps the enumerator alive while the record uses it.
  coroutine->m_CoroutineEnumeratorGCHandle = mono_gchandle_new(enumerator, 1);
  coroutine->m_CoroutineMethod = method;
  coroutine->m_MoveNext = moveNext;
  coroutine->m_Current = current;
  // Compiled entries skip the runtime's invoke path on every step.
  coroutine->m_MoveNextEntry = reinterpret_cast<Coroutine::MoveNextEntry>(mono_method_get_unmanaged_thunk(moveNext));
  coroutine->m_CurrentEntry = reinterpret_cast<Coroutine::CurrentEntry>(mono_method_get_unmanaged_thunk(current));
  coroutine->m_Behaviour = this;
  m_ActiveCoroutines.PushBack(coroutine->m_CoroutineNode);
  // The first step runs inside the starting depth, so it uses the runtime invoke and not the
  // thunks.
  ++gStartingDepth;
  Coroutine::Run(coroutine);
  --gStartingDepth;
  // Only the creator's count remains when the first step scheduled nothing. The record is then
  // released here, and null is returned.
  if (coroutine->m_RefCount <= 1) {
    // Ended or stopped in its first step.
    Coroutine::Release(coroutine);
    return nullptr;
  }
  return coroutine;
}

MonoObject* MonoBehaviour::StartCoroutineFromEnumerator(MonoObject* enumerator) {
  if (!IsActive()) {
    ReportLogMessageString(std::string("Coroutine couldn't be started because the the game object '") + GetName() +
                               "' is inactive!",
                           0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    return nullptr;
  }
  MonoManager* manager = GetMonoManager();
  MonoClass* wrapperClass = manager ? manager->GetCommonClasses().coroutine : nullptr;
  Coroutine* coroutine = CreateCoroutine(enumerator, nullptr);
  if (!coroutine) return nullptr;
  // Without the coroutine class, no wrapper is made and null is returned, though the coroutine
  // keeps running.
  MonoObject* wrapper = wrapperClass ? mono_object_new(mono_domain_get(), wrapperClass) : nullptr;
  if (wrapper) {
    // Marking the record before the creator's release keeps it from being freed while the wrapper
    // exists.
    coroutine->m_IsReferencedByMono = true;
    WriteFirstFieldPointer(wrapper, wrapperClass, coroutine);
  }
  // The creator's reference: the running coroutine keeps its own.
  Coroutine::Release(coroutine);
  return wrapper;
}

Coroutine* MonoBehaviour::TryCreateAndRunCoroutine(MonoObject* value, MonoMethod* method) {
  // Only a method that returns an enumerator starts a coroutine.
  if (!value || !method || !ReturnsEnumerator(method)) return nullptr;
  Coroutine* coroutine = CreateCoroutine(value, method);
  if (!coroutine) return nullptr;
  // With no managed object the record lives while the coroutine runs.
  Coroutine::Release(coroutine);
  // The returned record stays valid only while a continuation still holds it.
  return coroutine;
}

void MonoBehaviour::StopAllCoroutines() {
  if (m_ActiveCoroutines.empty()) return;
  // The clean-ups of the cancelled continuations release their references.
  CancelCallDelayedEither(PPtr<Object>(this), &Coroutine::Continue, &DownloadPollCallback);
  while (!m_ActiveCoroutines.empty()) {
    Coroutine* coroutine = m_ActiveCoroutines.front().GetData();
    // Each record is unlinked first, so the loop advances even when the record survives Release.
    coroutine->m_CoroutineNode.RemoveFromList();
    coroutine->m_Behaviour = nullptr;
    // A coroutine waiting on another, or on an async operation, gives back one count here. Other
    // waits hold counts that their own clean-ups release.
    if (Coroutine* other = coroutine->m_WaitingFor) {
      other->m_ContinueWhenFinished = nullptr;
      coroutine->m_WaitingFor = nullptr;
      Coroutine::Release(coroutine);
    } else if (coroutine->m_AsyncOperation) {
      Coroutine::Release(coroutine);
    }
  }
}
