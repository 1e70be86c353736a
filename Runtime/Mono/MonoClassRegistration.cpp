/*
 * Declares registration hooks for three scripting host classes and calls each one from
 * RegisterMonoClasses.
 */
#include "Runtime/Mono/MonoClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(MonoManager)
DECLARE_REGISTER_CLASS(MonoScript)
DECLARE_REGISTER_CLASS(MonoBehaviour)

void RegisterMonoClasses() {
  RegisterClass_MonoBehaviour();
  RegisterClass_MonoScript();
  RegisterClass_MonoManager();
}
