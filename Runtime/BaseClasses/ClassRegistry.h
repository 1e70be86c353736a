#pragma once
// The class registry: one run-time type record per registered class (name,
// base, instance size, factory, abstract flag), the name index, the per-class
// hooks, and the derived-from bit matrix that answers "does class A derive
// from class B" with one bit test. Filled once during engine initialisation
// on the main thread; read-only (and lock-free) afterwards.
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"

// One record per registered class; owned by the registry for the whole run.
struct RTTI {
  RTTI* base = nullptr;                     // none for Object
  ObjectFactoryFunction factory = nullptr;  // none for abstract classes
  int classID = 0;
  std::string className;
  int size = 0;  // bytes of one instance
  bool isAbstract = false;
};

// Registration itself (RegisterRTTI, ClassRegistry, IsClassRegistered) is
// declared in ObjectDefines.h, where the class macros use it.

// Runs every register hook in ascending class id, fixes the matrix side
// (GetMaxClassID, or the largest registered id + 1 when unset) and builds the
// derived-from matrix. May run again after more classes were registered.
void InitializeAllClasses();
// Calls every initialize hook in ascending class id.
void CallClassInitializeHooks();
// Calls every clean-up hook in ascending class id, then forgets the hooks.
void CleanupAllClasses();
