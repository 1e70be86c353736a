#include "Runtime/Camera/RenderSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS_HAS_INIT(RenderSettings)
IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

void RenderSettings::InitializeClass() { InitBuiltinTextures(); }

void RenderSettings::CleanupClass() { CleanupBuiltinTextures(); }

void RenderSettings::Reset() {
  Super::Reset();
  m_AmbientLight = ColorRGBA(0.2f, 0.2f, 0.2f, 1.0f);
  m_HaloStrength = 0.5f;
  m_FlareStrength = 1.0f;
  m_Fog = false;
  m_FogMode = kFogExp2;
  m_FogColor = ColorRGBA(0.5f, 0.5f, 0.5f, 1.0f);
  m_LinearFogStart = 0.0f;
  m_LinearFogEnd = 300.0f;
  m_FogDensity = 0.01f;
}

RenderSettings* GetRenderSettings() {
  return static_cast<RenderSettings*>(GetManagerFromContext(ManagerContext::kRenderSettings));
}
