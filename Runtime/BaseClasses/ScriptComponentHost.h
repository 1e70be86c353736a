#pragma once
// Installed by: Runtime/Mono/ScriptingHost.cpp (InstallScriptingHost).
// What the scene operations (adding, removing and describing components)
// ask of the scripting host about script components (class id 114) and their
// scripts. The scripting host installs its implementation; until then the
// neutral answers below apply: no script has a managed class, no class
// requires anything, and no script can be found.
#include <string>
#include <vector>

class MonoScript;
struct MonoClass;

namespace Korvo {
class Component;
}

class ScriptComponentHost {
 public:
  virtual ~ScriptComponentHost() = default;

  // The script asset.
  virtual const char* GetScriptName(MonoScript& script) { (void)script; return ""; }
  // 0 usable; -1 compilation not finished; 4 file and class names differ;
  // 5 abstract class or interface; anything else: not a script component.
  virtual int GetClassCheckStatus(MonoScript& script) { (void)script; return 0; }
  virtual bool IsEditorScript(MonoScript& script) { (void)script; return false; }
  // Null when the class could not be found.
  virtual MonoClass* GetScriptClass(MonoScript& script) { (void)script; return nullptr; }

  // Managed classes.
  virtual bool IsInterface(MonoClass* klass) { (void)klass; return false; }
  // A generic class or an inflated generic class.
  virtual bool IsGeneric(MonoClass* klass) { (void)klass; return false; }
  // klass is parent or derives from it (interfaces included).
  virtual bool IsSubclassOf(MonoClass* klass, MonoClass* parent) { return klass == parent; }
  virtual std::string GetClassNamespace(MonoClass* klass) { (void)klass; return std::string(); }
  virtual std::string GetClassName(MonoClass* klass) { (void)klass; return std::string(); }
  // The non-null component types that the class requires, in order.
  virtual void GetRequiredComponents(MonoClass* klass, std::vector<MonoClass*>& types) {
    (void)klass;
    types.clear();
  }
  // The managed class that stands for an engine class, or null.
  virtual MonoClass* GetClassForClassID(int classID) { (void)classID; return nullptr; }

  // Script lookups; null when none.
  virtual MonoScript* FindScriptByClassName(const char* name) { (void)name; return nullptr; }
  virtual MonoScript* FindScriptByClass(MonoClass* klass) { (void)klass; return nullptr; }

  // Script components.
  virtual MonoScript* GetBehaviourScript(Korvo::Component& behaviour) { (void)behaviour; return nullptr; }
  // Binds the script (null for none) to a newly added script component.
  virtual void SetBehaviourScript(Korvo::Component& behaviour, MonoScript* script) {
    (void)behaviour;
    (void)script;
  }
  // Whether the component's own destruction messages have already run.
  virtual bool IsBehaviourBeingDestroyed(Korvo::Component& behaviour) { (void)behaviour; return false; }
  // Namespace + "." + class name of its script; empty without a script.
  virtual std::string GetScriptFullClassName(Korvo::Component& behaviour) { (void)behaviour; return std::string(); }

  // Unloading unreferenced assets. A new managed instance for a script
  // component whose instance the managed collection took (its data is read
  // again from its file afterwards).
  virtual void RecreateScriptInstance(Korvo::Component& behaviour) { (void)behaviour; }
  // Runs the disable handlers of an unreferenced script component without a
  // game object; whether it may be deleted (true without a managed instance).
  virtual bool PrepareForUnload(Korvo::Component& behaviour) { (void)behaviour; return true; }
};

// The installed host (never null: the neutral host when none is installed).
ScriptComponentHost& GetScriptComponentHost();
// Installs the host (not owned); null restores the neutral one.
void SetScriptComponentHost(ScriptComponentHost* host);
