#include "Runtime/Graphics/LightmapSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(LightmapSettings)
IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

LightmapSettings* GetLightmapSettings() {
  return static_cast<LightmapSettings*>(GetManagerFromContext(ManagerContext::kLightmapSettings));
}
