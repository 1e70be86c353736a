#pragma once
// Installed by: Runtime/Mono/ScriptingHost.cpp (InstallScriptingHost).
// What an engine object asks of the scripting runtime to keep its managed
// wrapper alive (a strong handle) or to observe it (a weak handle). The
// scripting host installs its implementation; until then the neutral answers
// below apply and objects keep no handles (handle 0 is none).
#include <cstdint>

class Object;
struct MonoObject;

class ManagedObjectHost {
 public:
  virtual ~ManagedObjectHost() = default;

  virtual uint32_t CreateStrongHandle(MonoObject* wrapper) { (void)wrapper; return 0; }
  virtual uint32_t CreateWeakHandle(MonoObject* wrapper) { (void)wrapper; return 0; }
  // The handle's target; null once the wrapper was collected.
  virtual MonoObject* GetHandleTarget(uint32_t handle) { (void)handle; return nullptr; }
  virtual void FreeHandle(uint32_t handle) { (void)handle; }
  // Clears the object pointer cached inside the wrapper.
  virtual void ClearCachedObject(MonoObject* wrapper) { (void)wrapper; }
  // Caches the object again in a wrapper that is bound to it once more.
  virtual void RestoreCachedObject(MonoObject* wrapper, Object* object) {
    (void)wrapper;
    (void)object;
  }
  // A full collection of the managed heap (every generation).
  virtual void CollectAllGenerations() {}
};

// The installed host (never null: the neutral host when none is installed).
ManagedObjectHost& GetManagedObjectHost();
// Installs the host (not owned); null restores the neutral one.
void SetManagedObjectHost(ManagedObjectHost* host);
