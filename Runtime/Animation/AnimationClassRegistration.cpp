/*
 * Declares the registration functions of AnimationManager, AnimationClip and Animation, and
 * registers all three in that order.
 */
#include "Runtime/Animation/AnimationClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(AnimationManager)
DECLARE_REGISTER_CLASS(AnimationClip)
DECLARE_REGISTER_CLASS(Animation)

void RegisterAnimationClasses() {
  RegisterClass_AnimationManager();
  RegisterClass_AnimationClip();
  RegisterClass_Animation();
}
