/*
 * Plugs the managed runtime into the engine's two host seams: object handles and wrapper caches
 * through ManagedObjectHost, and questions about script components through ScriptComponentHost.
 * Both hosts have no fields and are built on first use. InstallScriptingHost sets both hosts and
 * then the animation, network and GUI seams, and UninstallScriptingHost clears them in exactly the
 * reverse order.
 */
#include "Runtime/Mono/ScriptingHost.h"

#include <cstring>

#include "Runtime/BaseClasses/ManagedObjectHost.h"
#include "Runtime/BaseClasses/ScriptComponentHost.h"
#include "Runtime/Mono/AnimationScripting.h"
#include "Runtime/Mono/GUIScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/NetworkScripting.h"
#include "Runtime/Scripting/ScriptingArrays.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

class MonoObjectHost : public ManagedObjectHost {
 public:
  // The strong handle is created with the pinned flag set; the weak one is created without
  // resurrection tracking.
  uint32_t CreateStrongHandle(MonoObject* wrapper) override { return mono_gchandle_new(wrapper, 1); }
  uint32_t CreateWeakHandle(MonoObject* wrapper) override { return mono_gchandle_new_weakref(wrapper, 0); }
  MonoObject* GetHandleTarget(uint32_t handle) override { return mono_gchandle_get_target(handle); }
  void FreeHandle(uint32_t handle) override { mono_gchandle_free(handle); }
  // Only the cached native pointer is cleared; the wrapper's instance id stays.
  void ClearCachedObject(MonoObject* wrapper) override { GetWrapperFields(wrapper).cachedPtr = nullptr; }
  // The pointer is restored only when the wrapper still names this object's instance id, so a
  // wrapper that stands for another object is left alone.
  void RestoreCachedObject(MonoObject* wrapper, Object* object) override {
    ScriptingWrapperFields& fields = GetWrapperFields(wrapper);
    if (fields.instanceID == object->GetInstanceID()) fields.cachedPtr = object;
  }
  // Collecting up to the oldest generation makes this a full collection.
  void CollectAllGenerations() override { mono_gc_collect(mono_gc_max_generation()); }
};

class MonoComponentHost : public ScriptComponentHost {
 public:
  const char* GetScriptName(MonoScript& script) override { return script.GetName(); }
  // Maps the script kind to the component layer's status: 0 for a usable behaviour, -1
  // unclassified, 4 class not found, 5 abstract. Every other kind, scriptable-object scripts
  // included, gives 2.
  int GetClassCheckStatus(MonoScript& script) override {
    switch (script.GetScriptKind()) {
      case MonoScript::kBehaviourScript:
        return 0;
      case MonoScript::kNotClassified:
        return -1;
      case MonoScript::kClassNotFound:
        return 4;
      case MonoScript::kAbstractClass:
        return 5;
      default:
        return 2;
    }
  }
  bool IsEditorScript(MonoScript& script) override { return script.IsEditorScript(); }
  MonoClass* GetScriptClass(MonoScript& script) override { return script.GetClass(); }
  bool IsInterface(MonoClass* klass) override { return klass && IsInterfaceClass(klass); }
  bool IsGeneric(MonoClass* klass) override {
    // Generic definitions and their instances carry the arity mark in their name.
    return klass && std::strchr(mono_class_get_name(klass), '`') != nullptr;
  }
  bool IsSubclassOf(MonoClass* klass, MonoClass* parent) override { return ::IsSubclassOf(klass, parent, true); }
  std::string GetClassNamespace(MonoClass* klass) override { return klass ? mono_class_get_namespace(klass) : ""; }
  std::string GetClassName(MonoClass* klass) override { return ::GetClassName(klass); }
  // The list is emptied first, so it stays empty when the class or the managed helper is missing.
  // The helper gets the class's Type object, and returned entries whose class cannot be resolved
  // are dropped.
  void GetRequiredComponents(MonoClass* klass, std::vector<MonoClass*>& types) override {
    types.clear();
    MonoManager* manager = GetMonoManager();
    MonoMethod* method = manager ? manager->GetCommonClasses().getRequiredComponents : nullptr;
    if (!klass || !method) return;
    void* arguments[1] = {mono_type_get_object(mono_domain_get(), mono_class_get_type(klass))};
    MonoArray* array = reinterpret_cast<MonoArray*>(CallStaticMonoMethod(method, arguments));
    for (int i = 0; i < GetMonoArrayLength(array); ++i) {
      if (MonoClass* type = GetClassFromTypeObject(GetScriptingArrayElement(array, size_t(i)))) types.push_back(type);
    }
  }
  MonoClass* GetClassForClassID(int classID) override {
    MonoManager* manager = GetMonoManager();
    return manager ? manager->GetClassForClassID(classID) : nullptr;
  }
  MonoScript* FindScriptByClassName(const char* name) override {
    MonoManager* manager = GetMonoManager();
    return manager && name ? manager->FindScriptByClassName(name) : nullptr;
  }
  MonoScript* FindScriptByClass(MonoClass* klass) override {
    MonoManager* manager = GetMonoManager();
    return manager ? manager->FindScriptByClass(klass) : nullptr;
  }
  // Null unless the component is a script behaviour whose script reference resolves to a
  // MonoScript.
  MonoScript* GetBehaviourScript(Korvo::Component& behaviour) override {
    MonoBehaviour* script = dynamic_korvo_cast<MonoBehaviour>(&behaviour);
    return script ? dynamic_korvo_cast<MonoScript>(script->GetScript().Deref()) : nullptr;
  }
  void SetBehaviourScript(Korvo::Component& behaviour, MonoScript* script) override {
    if (MonoBehaviour* target = dynamic_korvo_cast<MonoBehaviour>(&behaviour)) target->SetScript(PPtr<MonoScript>(script));
  }
  bool IsBehaviourBeingDestroyed(Korvo::Component& behaviour) override {
    MonoBehaviour* script = dynamic_korvo_cast<MonoBehaviour>(&behaviour);
    return script && script->IsDestroying();
  }
  std::string GetScriptFullClassName(Korvo::Component& behaviour) override {
    MonoBehaviour* script = dynamic_korvo_cast<MonoBehaviour>(&behaviour);
    return script ? script->GetQualifiedClassName() : std::string();
  }
  void RecreateScriptInstance(Korvo::Component& behaviour) override {
    if (MonoBehaviour* script = dynamic_korvo_cast<MonoBehaviour>(&behaviour)) script->CreateScriptInstance(nullptr);
  }
  // Components that are not script behaviours are always ready to unload.
  bool PrepareForUnload(Korvo::Component& behaviour) override {
    MonoBehaviour* script = dynamic_korvo_cast<MonoBehaviour>(&behaviour);
    return !script || script->PrepareForUnload();
  }
};

MonoObjectHost& ObjectHost() {
  static MonoObjectHost host;
  return host;
}

MonoComponentHost& ComponentHost() {
  static MonoComponentHost host;
  return host;
}

}  // namespace

void InstallScriptingHost() {
  SetManagedObjectHost(&ObjectHost());
  SetScriptComponentHost(&ComponentHost());
  InstallAnimationScripting();
  InstallNetworkScripting();
  InstallGUIScripting();
}

// The reverse of the install order, so each seam is removed while those installed before it are
// still set.
void UninstallScriptingHost() {
  UninstallGUIScripting();
  UninstallNetworkScripting();
  UninstallAnimationScripting();
  SetScriptComponentHost(nullptr);
  SetManagedObjectHost(nullptr);
}
