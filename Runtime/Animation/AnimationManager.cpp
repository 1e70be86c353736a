#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(AnimationManager)
IMPLEMENT_OBJECT_SERIALIZE(AnimationManager)

AnimationManager* GetAnimationManager() {
  return static_cast<AnimationManager*>(GetManagerFromContext(ManagerContext::kAnimationManager));
}
