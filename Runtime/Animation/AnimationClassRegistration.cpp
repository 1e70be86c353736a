#include "Runtime/Animation/AnimationClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(AnimationManager)

void RegisterAnimationClasses() { RegisterClass_AnimationManager(); }
