#include "Runtime/Graphics/GraphicsClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(LightmapSettings)
DECLARE_REGISTER_CLASS(Texture)

void RegisterGraphicsClasses() {
  RegisterClass_LightmapSettings();
  RegisterClass_Texture();
}
