#include "Runtime/Graphics/GraphicsClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(LightmapSettings)

void RegisterGraphicsClasses() { RegisterClass_LightmapSettings(); }
