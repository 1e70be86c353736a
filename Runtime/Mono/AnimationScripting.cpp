/*
 * Connects the animation system to managed scripts by implementing AnimationScriptHost. An event
 * call looks up the behaviour's method by name and matches its one optional parameter to the
 * event's int, float, string or object, or to a wrapper bound to the event. If the method returns
 * an enumerator, the call starts a coroutine from the result. Script fields become curve targets
 * through their address inside the managed instance, found from the type tree and the classes'
 * field offsets. Managed wrappers, including each state's cached wrapper, keep the native pointer
 * in the first instance field of the most base class that declares one.
 */
#include "Runtime/Mono/AnimationScripting.h"

#include <string>

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationScriptHost.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptRecordFields.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

MonoClass* EngineClass(const char* name) {
  MonoManager* manager = GetMonoManager();
  MonoImage* image = manager ? manager->GetEngineImage() : nullptr;
  // Null when there is no manager or engine image, so each caller must handle a missing class.
  return image ? mono_class_from_name(image, "KorvoEngine", name) : nullptr;
}

void SetNativePointer(MonoObject* object, void* pointer) { SetRecordPointer(object, pointer); }

bool IsEnum(MonoClass* klass) { return klass && mono_class_is_enum(klass); }

class AnimationScripting : public AnimationScriptHost {
 public:
  void CallEventFunction(Korvo::Component& component, AnimationEvent& event, AnimationState& state) override {
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    MonoObject* instance = behaviour.GetInstance();
    if (!instance) return;
    MonoMethod* method = behaviour.FindMethod(event.functionName);
    if (!method) return;
    // A method with more than one parameter falls through as unsupported.
    const int parameters = GetParameterCount(method);
    void* arguments[1] = {nullptr};
    int32_t intValue = event.intParameter;
    float floatValue = event.floatParameter;
    MonoObject* eventObject = nullptr;
    bool supported = parameters == 0;
    if (parameters == 1) {
      const int code = GetParameterTypeCode(method, 0);
      MonoClass* parameterClass = GetParameterClass(method, 0);
      supported = true;
      if (code == MONO_TYPE_I4) {
        arguments[0] = &intValue;
      } else if (code == MONO_TYPE_R4) {
        arguments[0] = &floatValue;
      } else if (code == MONO_TYPE_STRING) {
        arguments[0] = CreateMonoStringOrEmpty(event.data);
      } else if (code == MONO_TYPE_VALUETYPE && IsEnum(parameterClass)) {
        // An enum parameter receives the event's int parameter as its underlying value.
        arguments[0] = &intValue;
      } else if (code == MONO_TYPE_CLASS && parameterClass == EngineClass("AnimationEvent")) {
        eventObject = mono_object_new(mono_domain_get(), parameterClass);
        SetNativePointer(eventObject, &event);
        arguments[0] = eventObject;
      } else if (code == MONO_TYPE_CLASS && ManagedClassToClassID(parameterClass) != -1) {
        // Any managed class with a native class ID is accepted here, and it receives the event's
        // object reference.
        arguments[0] = ObjectToScriptingObject(event.objectReferenceParameter.Deref());
      } else {
        supported = false;
      }
    }
    if (!supported) {
      const std::string message = "Failed to call AnimationEvent " + event.functionName + " of class " +
                                  GetClassName(behaviour.GetClass()) +
                                  ".\nThe function must have either 0 or 1 parameters and the parameter can only be: "
                                  "string, float, int, enum, Object and AnimationEvent.";
      ReportLogMessage(message.c_str(), 0, "Runtime/Animation/AnimationEvent", 117, kError,
                       behaviour.GetInstanceID());
      return;
    }
    // The caller clears it again once the call is over and the event lives.
    if (eventObject) event.stateSender = &state;
    MonoObject* exception = nullptr;
    // The ID is taken before the call because the handler may destroy the behaviour. StillExists
    // checks it again before a coroutine is started.
    const int behaviourID = behaviour.GetInstanceID();
    MonoObject* result = mono_runtime_invoke(method, instance, parameters ? arguments : nullptr, &exception);
    // The object no longer reaches the event (which the handler may even
    // have destroyed with its clip).
    if (eventObject) SetNativePointer(eventObject, nullptr);
    if (exception) {
      LogMonoException(exception, behaviourID);
      return;
    }
    // A non-null result becomes a coroutine only if the method returns an enumerator;
    // TryCreateAndRunCoroutine checks that.
    if (result && StillExists(behaviourID, &behaviour)) behaviour.TryCreateAndRunCoroutine(result, method);
  }

  bool BindScriptField(Korvo::Component& component, const std::string& attribute, void*& target, int& kind) override {
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    MonoObject* instance = behaviour.GetInstance();
    if (!instance || !behaviour.GetClass()) return false;
    // The script's type tree says which fields are stored and of what type;
    // it describes copies of the values, so the address inside the (pinned)
    // managed instance is found by the field offsets.
    TypeTree tree;
    GenerateTypeTree(behaviour, &tree);
    const TypeTree* node = FindTypeTreeNodeByPath(tree, attribute);
    if (!node) return false;
    // Kind 1 marks a float target and kind 5 a bool, including a UInt8 with the switch meta flag;
    // no other field type can be bound.
    if (node->m_Type == "float")
      kind = 1;
    else if (node->m_Type == "bool" || (node->m_Type == "UInt8" && (node->m_MetaFlag & kMetaSwitch)))
      kind = 5;
    else
      return false;
    const ptrdiff_t offset = FieldOffsetInInstance(behaviour.GetClass(), attribute);
    // An offset outside the class's instance size is rejected.
    if (offset < 0 || offset >= mono_class_instance_size(behaviour.GetClass())) return false;
    target = reinterpret_cast<uint8_t*>(instance) + offset;
    return true;
  }

 private:
  // The offset from the instance's start of a "."-separated field path whose
  // every step but the last is a value-type field (a struct lies inside the
  // instance; a class field is another object); -1 when there is none.
  static ptrdiff_t FieldOffsetInInstance(MonoClass* klass, const std::string& path) {
    // Example: for "a.b", with struct field a at offset 16 and b reported at 24 inside its type,
    // the result is 16 + 24 − sizeof(MonoObject).
    ptrdiff_t offset = 0;
    bool inValueType = false;
    size_t start = 0;
    while (klass) {
      const size_t dot = path.find('.', start);
      const std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      MonoClassField* field = nullptr;
      // Inherited fields are found by searching up the parent chain.
      for (MonoClass* owner = klass; owner && !field; owner = mono_class_get_parent(owner))
        field = mono_class_get_field_from_name(owner, name.c_str());
      if (!field || (mono_field_get_flags(field) & 0x10) != 0) return -1;  // missing or static
      // Offsets inside an unboxed value type count from after the object header.
      offset += static_cast<ptrdiff_t>(mono_field_get_offset(field)) -
                (inValueType ? static_cast<ptrdiff_t>(sizeof(MonoObject)) : 0);
      if (dot == std::string::npos) return offset;
      MonoType* type = mono_field_get_type(field);
      // A reference-type field holds a pointer to another object, so any intermediate step that is
      // not a value type yields -1.
      if (mono_type_get_type(type) != MONO_TYPE_VALUETYPE) return -1;
      klass = mono_class_from_mono_type(type);
      inValueType = true;
      start = dot + 1;
    }
    return -1;
  }

  // Clears the native pointer first, so a wrapper that outlives the handle no longer reaches the
  // state.
  void ReleaseStateWrapper(uint32_t handle) override {
    if (!handle) return;
    if (MonoObject* wrapper = mono_gchandle_get_target(handle)) SetNativePointer(wrapper, nullptr);
    mono_gchandle_free(handle);
  }
};

AnimationScripting gAnimationScripting;

}  // namespace

MonoClass* RecordDeclaringClass(MonoObject* object) {
  MonoClass* declaring = nullptr;
  // The loop keeps climbing after a class with an instance field, so the result is the most base
  // class that declares one. A null object yields null.
  for (MonoClass* klass = object ? mono_object_get_class(object) : nullptr; klass; klass = mono_class_get_parent(klass)) {
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
      if ((mono_field_get_flags(field) & 0x10) == 0) {  // an instance field
        declaring = klass;
        break;
      }
  }
  return declaring;
}

void* GetRecordPointer(MonoObject* object) { return ReadFirstFieldPointer(object, RecordDeclaringClass(object)); }

void SetRecordPointer(MonoObject* object, void* record) {
  WriteFirstFieldPointer(object, RecordDeclaringClass(object), record);
}

void InstallAnimationScripting() { SetAnimationScriptHost(&gAnimationScripting); }

void UninstallAnimationScripting() { SetAnimationScriptHost(nullptr); }

MonoObject* GetAnimationStateWrapper(AnimationState& state) {
  // The handle is weak, so the wrapper may have been collected. In that case the handle is freed
  // and reset, and a new wrapper is made.
  if (const uint32_t handle = state.GetWrapperHandle()) {
    if (MonoObject* wrapper = mono_gchandle_get_target(handle)) return wrapper;
    mono_gchandle_free(handle);
    state.SetWrapperHandle(0);
  }
  MonoClass* klass = EngineClass("AnimationState");
  // With the class missing, the state is left without a handle.
  if (!klass) return nullptr;
  MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
  SetNativePointer(wrapper, &state);
  // The weak reference lets the wrapper be collected while the state keeps only its handle.
  state.SetWrapperHandle(mono_gchandle_new_weakref(wrapper, false));
  return wrapper;
}
