/*
 * Holds the scene-wide look: Reset gives the defaults and CheckConsistency clamps density and halo
 * strength into 0..1. After a load, PostLoad pushes the fog into the device's built-in vectors and
 * the global fog mode, and the halo texture into the global "_HaloFalloff" property. It then
 * resets the device lights and, unless bit 0 of the mode is set, has every Light refresh what it
 * derives from these settings.
 */
#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/ShaderKeywords.h"
#include "External/pixwright/Library/properties.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS_HAS_INIT(RenderSettings)
IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

namespace {

// It stays -1 until InitializeClass runs, so ApplyHaloTexture looks the name up itself if it is
// called first.
int32_t gHaloFalloffID = -1;

}  // namespace

// The shadow keywords exist in the keyword table although nothing here
// renders shadows.
void RenderSettings::InitializeClass() {
  gHaloFalloffID = GetPropertyNameID("_HaloFalloff");
  for (const char* keyword : {"SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
                              "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"})
    ShaderKeywordTable::GetOrCreate(keyword);
}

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

void RenderSettings::CheckConsistency() {
  Super::CheckConsistency();
  m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
  m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
}

void RenderSettings::PostLoad(int mode) {
  Super::PostLoad(mode);
  ApplyFog();
  ApplyHaloTexture();
  if (IsGfxDevice()) GetGfxDevice().DisableLights(0);
  // With bit 0 set, the lights are not refreshed.
  if (mode & 1) return;
  std::vector<Object*> lights;
  Object::FindObjectsOfClass(ClassID(Light), &lights);
  for (Object* light : lights) static_cast<Light*>(light)->RefreshDerived();
}

void RenderSettings::ApplyFog() const {
  // Mode 0 while fog is off, whatever mode is stored.
  Pixwright::SetGlobalFogMode(m_Fog ? m_FogMode : 0);
  if (!IsGfxDevice()) return;
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  // Each scalar is repeated into all four components of its vector.
  values.SetVectorParam(kShaderVecFogStart, Vector4f(m_LinearFogStart, m_LinearFogStart, m_LinearFogStart,
                                                     m_LinearFogStart));
  values.SetVectorParam(kShaderVecFogEnd, Vector4f(m_LinearFogEnd, m_LinearFogEnd, m_LinearFogEnd, m_LinearFogEnd));
  values.SetVectorParam(kShaderVecFogDensity, Vector4f(m_FogDensity, m_FogDensity, m_FogDensity, m_FogDensity));
  values.SetVectorParam(kShaderVecFogColor, Vector4f(m_FogColor.r, m_FogColor.g, m_FogColor.b, m_FogColor.a));
}

// Until the built-in textures exist there is no built-in halo texture to
// fall back to: an unset halo texture leaves "_HaloFalloff" without one.
void RenderSettings::ApplyHaloTexture() const {
  if (gHaloFalloffID == -1) gHaloFalloffID = GetPropertyNameID("_HaloFalloff");
  Object* halo = m_HaloTexture;
  // A reference to any object that is not a Texture clears the property, just as an unset one
  // does.
  Texture* texture = halo && halo->IsDerivedFrom(ClassID(Texture)) ? static_cast<Texture*>(halo) : nullptr;
  Pixwright::GetGlobalProperties().SetTexture(gHaloFalloffID, texture);
}

void RenderSettings::SetupAmbient() const {
  if (!IsGfxDevice()) return;
  // All four channels are halved, alpha included; the default ambient of 0.2 reaches the device as
  // 0.1.
  GetGfxDevice().SetAmbient(ColorRGBA(m_AmbientLight.r * 0.5f, m_AmbientLight.g * 0.5f, m_AmbientLight.b * 0.5f,
                                      m_AmbientLight.a * 0.5f));
}

float RenderSettings::CalcFogFactor(float distance) const {
  if (!m_Fog) return 0.0f;
  // This is the exp2 curve for every mode. With density 0.01 at distance 100, the exponent is -1,
  // giving about 0.632.
  return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

RenderSettings* GetRenderSettings() {
  return static_cast<RenderSettings*>(GetManagerFromContext(ManagerContext::kRenderSettings));
}
