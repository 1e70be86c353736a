// Internal calls of the managed records that own native state:
// KorvoEngine.Coroutine and KorvoEngine.AsyncOperation. Their finalisers run
// on the runtime's finaliser thread, so the releases are queued for the
// main thread (MainThreadReleaseQueue).
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRecordFields.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/MainThreadReleaseQueue.h"

namespace {

MonoClass* CommonClass(MonoClass* CommonMonoTypes::*member) {
  MonoManager* manager = GetMonoManager();
  return manager ? manager->GetCommonClasses().*member : nullptr;
}

void ReleaseOperation(void* operation) { static_cast<AsyncOperation*>(operation)->Release(); }

void Coroutine_ReleaseCoroutine(MonoObject* self) {
  void* record = ReadFirstFieldPointer(self, CommonClass(&CommonMonoTypes::coroutine));
  if (!record) return;
  WriteFirstFieldPointer(self, CommonClass(&CommonMonoTypes::coroutine), nullptr);
  QueueMainThreadRelease(&Coroutine::CleanupCoroutineFromScript, record);
}

void AsyncOperation_InternalDestroy(MonoObject* self) {
  void* operation = ReadFirstFieldPointer(self, CommonClass(&CommonMonoTypes::asyncOperation));
  if (!operation) return;
  WriteFirstFieldPointer(self, CommonClass(&CommonMonoTypes::asyncOperation), nullptr);
  QueueMainThreadRelease(&ReleaseOperation, operation);
}

mono_bool AsyncOperation_get_isDone(MonoObject* self) {
  if (!self) RaiseNullExceptionObject(self);
  AsyncOperation* operation =
      static_cast<AsyncOperation*>(ReadFirstFieldPointer(self, CommonClass(&CommonMonoTypes::asyncOperation)));
  return operation && operation->IsDone();
}

const InternalCall kCoroutineCalls[] = {
    {"KorvoEngine.Coroutine::ReleaseCoroutine", reinterpret_cast<const void*>(&Coroutine_ReleaseCoroutine)},
};

const InternalCall kAsyncOperationCalls[] = {
    {"KorvoEngine.AsyncOperation::InternalDestroy", reinterpret_cast<const void*>(&AsyncOperation_InternalDestroy)},
    {"KorvoEngine.AsyncOperation::get_isDone", reinterpret_cast<const void*>(&AsyncOperation_get_isDone)},
};

}  // namespace

MonoObject* CreateScriptingAsyncOperation(AsyncOperation* operation) {
  MonoClass* klass = CommonClass(&CommonMonoTypes::asyncOperation);
  if (!operation || !klass) return nullptr;
  MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
  if (!wrapper) return nullptr;
  operation->Retain();
  WriteFirstFieldPointer(wrapper, klass, operation);
  return wrapper;
}

InternalCallTable GetCoroutineBindings() { return MakeInternalCallTable(kCoroutineCalls); }
InternalCallTable GetAsyncOperationBindings() { return MakeInternalCallTable(kAsyncOperationCalls); }
