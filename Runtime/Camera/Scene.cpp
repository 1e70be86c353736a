#include "Runtime/Camera/Scene.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(Scene)
IMPLEMENT_OBJECT_SERIALIZE(Scene)

Scene* GetScene() { return static_cast<Scene*>(GetManagerFromContext(ManagerContext::kScene)); }
