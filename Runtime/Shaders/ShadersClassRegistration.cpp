/*
 * Registers the script mapper, shader and material classes with the class registry, in that order.
 */
#include "Runtime/Shaders/ShadersClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(ScriptMapper)
DECLARE_REGISTER_CLASS(Shader)
DECLARE_REGISTER_CLASS(Material)

void RegisterShadersClasses() {
  RegisterClass_ScriptMapper();
  RegisterClass_Shader();
  RegisterClass_Material();
}
