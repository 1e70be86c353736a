#include "Runtime/Camera/HaloManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(HaloManager)
IMPLEMENT_OBJECT_SERIALIZE(HaloManager)

HaloManager* GetHaloManager() { return static_cast<HaloManager*>(GetManagerFromContext(ManagerContext::kHaloManager)); }
