#include "Runtime/Shaders/ShadersClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(ScriptMapper)

void RegisterShadersClasses() { RegisterClass_ScriptMapper(); }
