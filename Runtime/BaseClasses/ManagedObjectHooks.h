#pragma once
// What an engine object asks of the scripting runtime to keep its managed
// wrapper alive (a strong handle) or to observe it (a weak handle). Installed
// by the scripting host; until then objects keep no handles.
#include <cstdint>

struct MonoObject;

struct ManagedObjectFunctions {
  uint32_t (*createStrongHandle)(MonoObject* wrapper) = nullptr;
  uint32_t (*createWeakHandle)(MonoObject* wrapper) = nullptr;
  // The handle's target; null once the wrapper was collected.
  MonoObject* (*getHandleTarget)(uint32_t handle) = nullptr;
  void (*freeHandle)(uint32_t handle) = nullptr;
  // Clears the object pointer cached inside the wrapper.
  void (*clearCachedObject)(MonoObject* wrapper) = nullptr;
};

// Installs the functions (copied); null removes them.
void SetManagedObjectFunctions(const ManagedObjectFunctions* functions);
