#include "Runtime/Input/DelayedCallManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(DelayedCallManager)
IMPLEMENT_OBJECT_SERIALIZE(DelayedCallManager)

DelayedCallManager* GetDelayedCallManager() {
  return static_cast<DelayedCallManager*>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}
