#include "Runtime/Input/TimeManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(TimeManager)
IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

TimeManager::TimeManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {
  m_FixedTime.deltaTime = 0.02f;
}

TimeManager* GetTimeManager() { return static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager)); }
