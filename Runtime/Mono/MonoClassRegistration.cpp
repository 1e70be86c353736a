#include "Runtime/Mono/MonoClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(MonoManager)

void RegisterMonoClasses() { RegisterClass_MonoManager(); }
