// Internal calls of KorvoEngine.MonoBehaviour and KorvoEngine.ScriptableObject:
// invokes by name and the native side of scriptable objects made with new.
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Repeat rates of 0 (once) and above 0.00001 s are accepted.
bool IsValidRepeatRate(float rate) { return rate == 0.0f || rate > 0.00001f; }

// The script behind a scriptable-object class, or null after reporting why not.
MonoScript* GetScriptForScriptableObject(MonoClass* klass) {
  // The class is checked first, because GetClassName and the script lookup below both need it.
  if (!klass) {
    ErrorString("Instance couldn't be created because type was null.");
    return nullptr;
  }
  // The class name is computed once and reused in every error message below.
  const std::string name = GetClassName(klass);
  MonoManager* manager = GetMonoManager();
  // A missing manager counts the same as a missing script.
  MonoScript* script = manager ? manager->FindScriptByClass(klass) : nullptr;
  if (!script) {
    ErrorString("Instance of " + name + " couldn't be created because there is no script with that name.");
    return nullptr;
  }
  // Only scriptable-object scripts and editor scriptable-object scripts pass; for any other kind
  // an error is logged and null is returned.
  const int kind = script->GetScriptKind();
  if (kind != MonoScript::kScriptableObjectScript && kind != MonoScript::kEditorScriptableObjectScript) {
    ErrorString("Instance of " + name +
                " couldn't be created. The the script class needs to derive from ScriptableObject.");
    return nullptr;
  }
  // A script found for the class but without a class of its own gets the compile error.
  if (!script->GetClass()) {
    ErrorString("Instance of " + name + " couldn't be created. All script needs to successfully compile first!");
    return nullptr;
  }
  return script;
}

// Runs as the managed constructor of ScriptableObject and builds the native half for an object
// made with new.
void ScriptableObjectConstruct(MonoObject* self) {
  // A wrapper that already carries a nonzero instance ID has a native object, so the constructor
  // does nothing for it.
  if (GetWrapperFields(self).instanceID != 0) return;
  MonoClass* klass = mono_object_get_class(self);
  const std::string nameSpace = mono_class_get_namespace(klass);
  const std::string name = GetClassName(klass);
  // The namespace and its dot are added only when the namespace is not empty: namespace "Game" and
  // class "Items" give "Game.Items must be instantiated ...".
  ReportLogMessageString(nameSpace + (nameSpace.empty() ? "" : ".") + name +
                             " must be instantiated using the ScriptableObject.CreateInstance method instead of new " +
                             name + ".",
                         0, KORVO_FILE, __LINE__, kScriptingWarning);
  // If no usable script exists the reason has already been logged, and the managed object stays
  // without a native object.
  MonoScript* script = GetScriptForScriptableObject(klass);
  if (!script) return;
  MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::CreateInstance(ClassID(MonoBehaviour)));
  if (!behaviour) return;
  // The script is bound with the managed object as its instance before Reset, ContextualReset and
  // PostLoad run in that order.
  behaviour->SetScript(PPtr<MonoScript>(script), self);
  behaviour->Reset();
  behaviour->ContextualReset();
  behaviour->PostLoad(kPostLoadCreated);
}

void MonoBehaviour_ctor(MonoObject*) {
  // Script instances are made by the engine; one made with new stays managed only.
}

// A repeat rate of 0 makes this a single delayed call.
void MonoBehaviour_Invoke(MonoObject* self, MonoString* methodName, float time) {
  MonoBehaviour* behaviour = ScriptingObjectTo<MonoBehaviour>(self);
  if (!behaviour) RaiseNullExceptionObject(self);
  behaviour->InvokeDelayed(MonoStringToCpp(methodName), time, 0.0f);
}

// The rate is checked before anything is scheduled: 0.5 and 0 pass, while 0.000005 or any negative
// rate raises and nothing is queued.
void MonoBehaviour_InvokeRepeating(MonoObject* self, MonoString* methodName, float time, float repeatRate) {
  MonoBehaviour* behaviour = ScriptingObjectTo<MonoBehaviour>(self);
  if (!behaviour) RaiseNullExceptionObject(self);
  if (!IsValidRepeatRate(repeatRate)) RaiseKorvoException("Invoke repeat rate has to be larger than 0.00001F)");
  behaviour->InvokeDelayed(MonoStringToCpp(methodName), time, repeatRate);
}

// A null method name does nothing here.
void MonoBehaviour_CancelInvoke(MonoObject* self, MonoString* methodName) {
  MonoBehaviour* behaviour = ScriptingObjectTo<MonoBehaviour>(self);
  if (!behaviour) RaiseNullExceptionObject(self);
  if (methodName) behaviour->CancelInvoke(MonoStringToCpp(methodName));
}

// The routine is checked before the behaviour, so a null routine raises a null reference even on a
// destroyed behaviour.
MonoObject* MonoBehaviour_StartCoroutine_Auto(MonoObject* self, MonoObject* routine) {
  if (!routine) RaiseNullReferenceException("%s", "");
  MonoBehaviour* behaviour = ScriptingObjectTo<MonoBehaviour>(self);
  if (!behaviour) RaiseNullExceptionObject(self);
  return behaviour->StartCoroutineFromEnumerator(routine);
}

void MonoBehaviour_set_useGUILayout(MonoObject* self, mono_bool use) {
  MonoBehaviour* behaviour = ScriptingObjectTo<MonoBehaviour>(self);
  if (!behaviour) RaiseNullExceptionObject(self);
  behaviour->SetUseGUILayout(use != 0);
}

// Each managed method name is paired with its native function; the constructor entry maps to the
// empty MonoBehaviour_ctor.
const InternalCall kMonoBehaviourCalls[] = {
    {"KorvoEngine.MonoBehaviour::.ctor", SCRIPTING_CALL(MonoBehaviour_ctor)},
    {"KorvoEngine.MonoBehaviour::Invoke", SCRIPTING_CALL(MonoBehaviour_Invoke)},
    {"KorvoEngine.MonoBehaviour::InvokeRepeating", SCRIPTING_CALL(MonoBehaviour_InvokeRepeating)},
    {"KorvoEngine.MonoBehaviour::CancelInvoke", SCRIPTING_CALL(MonoBehaviour_CancelInvoke)},
    {"KorvoEngine.MonoBehaviour::StartCoroutine_Auto", SCRIPTING_CALL(MonoBehaviour_StartCoroutine_Auto)},
    {"KorvoEngine.MonoBehaviour::set_useGUILayout", SCRIPTING_CALL(MonoBehaviour_set_useGUILayout)},
};

const InternalCall kScriptableObjectCalls[] = {
    {"KorvoEngine.ScriptableObject::.ctor", SCRIPTING_CALL(ScriptableObjectConstruct)},
};

}  // namespace

// These two tables are exposed separately, one for MonoBehaviour and one for ScriptableObject.
InternalCallTable GetMonoBehaviourBindings() { return MakeInternalCallTable(kMonoBehaviourCalls); }
InternalCallTable GetScriptableObjectBindings() { return MakeInternalCallTable(kScriptableObjectCalls); }
