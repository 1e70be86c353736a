#include "Runtime/Mono/MonoManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(MonoManager)
IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

MonoManager::MonoManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {
  SetManagerPtrInContext(ManagerContext::kMonoManager, this);
}

MonoManager* GetMonoManager() { return static_cast<MonoManager*>(GetManagerFromContext(ManagerContext::kMonoManager)); }
