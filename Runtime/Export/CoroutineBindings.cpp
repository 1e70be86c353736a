// Internal calls of the managed records that own native state:
// KorvoEngine.Coroutine and KorvoEngine.AsyncOperation. Their finalisers run
// on the runtime's finaliser thread, so the releases are queued for the
// main thread (MainThreadReleaseQueue).
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptRecordFields.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingEngineImage.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/MainThreadReleaseQueue.h"

namespace {

// The class that declares an object's first field, found from the object
// alone: the finalisers run on the runtime's thread, where the scripting
// manager (a main-thread object) must not be touched.
MonoClass* FirstFieldClass(MonoObject* self) {
  MonoClass* declaring = nullptr;
  for (MonoClass* klass = self ? mono_object_get_class(self) : nullptr; klass; klass = mono_class_get_parent(klass)) {
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator)) {
      if ((mono_field_get_flags(field) & 0x10) == 0) {  // an instance field
        declaring = klass;
        break;
      }
    }
  }
  return declaring;
}

void ReleaseOperation(void* operation) { static_cast<AsyncOperation*>(operation)->Release(); }

void Coroutine_ReleaseCoroutine(MonoObject* self) {
  MonoClass* declaring = FirstFieldClass(self);
  void* record = ReadFirstFieldPointer(self, declaring);
  if (!record) return;
  WriteFirstFieldPointer(self, declaring, nullptr);
  QueueMainThreadRelease(&Coroutine::CleanupCoroutineFromScript, record);
}

void AsyncOperation_InternalDestroy(MonoObject* self) {
  MonoClass* declaring = FirstFieldClass(self);
  void* operation = ReadFirstFieldPointer(self, declaring);
  if (!operation) return;
  WriteFirstFieldPointer(self, declaring, nullptr);
  QueueMainThreadRelease(&ReleaseOperation, operation);
}

// A script may make an AsyncOperation with new: it has no operation to ask.
mono_bool AsyncOperation_get_isDone(MonoObject* self) {
  if (!self) RaiseNullExceptionObject(self);
  AsyncOperation* operation = static_cast<AsyncOperation*>(ReadFirstFieldPointer(self, FirstFieldClass(self)));
  if (!operation) RaiseNullReferenceException("%s", "The AsyncOperation was not made by the engine.");
  return operation->IsDone();
}

const InternalCall kCoroutineCalls[] = {
    {"KorvoEngine.Coroutine::ReleaseCoroutine", SCRIPTING_CALL(Coroutine_ReleaseCoroutine)},
};

const InternalCall kAsyncOperationCalls[] = {
    {"KorvoEngine.AsyncOperation::InternalDestroy", SCRIPTING_CALL(AsyncOperation_InternalDestroy)},
    {"KorvoEngine.AsyncOperation::get_isDone", SCRIPTING_CALL(AsyncOperation_get_isDone)},
};

}  // namespace

MonoObject* CreateScriptingAsyncOperation(AsyncOperation* operation) {
  MonoClass* klass = GetCommonScriptingClasses().asyncOperation;
  if (!operation || !klass) return nullptr;
  MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
  if (!wrapper) return nullptr;
  operation->Retain();
  WriteFirstFieldPointer(wrapper, klass, operation);
  return wrapper;
}

InternalCallTable GetCoroutineBindings() { return MakeInternalCallTable(kCoroutineCalls); }
InternalCallTable GetAsyncOperationBindings() { return MakeInternalCallTable(kAsyncOperationCalls); }
