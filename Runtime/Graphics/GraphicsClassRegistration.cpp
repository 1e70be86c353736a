/*
 * Declares and calls the registration function of each of the five graphics classes, with Cubemap
 * registered after its base, Texture2D.
 */
#include "Runtime/Graphics/GraphicsClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(LightmapSettings)
DECLARE_REGISTER_CLASS(Texture)
DECLARE_REGISTER_CLASS(Texture2D)
DECLARE_REGISTER_CLASS(Cubemap)
DECLARE_REGISTER_CLASS(RenderTexture)

void RegisterGraphicsClasses() {
  RegisterClass_LightmapSettings();
  RegisterClass_Texture();
  RegisterClass_Texture2D();
  RegisterClass_Cubemap();
  RegisterClass_RenderTexture();
}
