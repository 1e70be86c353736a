#pragma once
// RenderSettings: the level manager (slot 18) with the scene-wide look: fog,
// ambient light, the default skybox material, halo and flare strength, the
// halo falloff texture and a default spot cookie. It also holds the scene's
// light list. Loading it pushes the fog into the device's built-in values
// and the global fog mode, and the halo texture into the global sheet.
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

enum FogMode : int32_t { kFogLinear = 1, kFogExp = 2, kFogExp2 = 3 };

class RenderSettings : public LevelGameManager {
  REGISTER_DERIVED_CLASS(RenderSettings, LevelGameManager)
  DECLARE_OBJECT_SERIALIZE(RenderSettings)

 public:
  typedef ClassIDPPtr<ClassID(Texture2D)> TextureReference;
  typedef ClassIDPPtr<ClassID(Material)> MaterialReference;

  RenderSettings(BaseAllocator* allocator, ObjectCreationMode mode) : LevelGameManager(allocator, mode) {}
  ~RenderSettings() override = default;
  // Looks up "_HaloFalloff" and the shadow keywords once.
  static void InitializeClass();
  static void CleanupClass() {}

  // The defaults of every stored field.
  void Reset() override;
  // Fog density and halo strength into 0..1.
  void CheckConsistency() override;
  // Applies fog and halo texture and turns every device light off; unless
  // bit 0 of mode is set the lights refresh what they derive from these
  // settings.
  void PostLoad(int mode) override;

  // The fog values into the device's built-in vectors, the fog mode (0
  // while fog is off) into the global fog mode. Nothing without a device.
  void ApplyFog() const;
  // The halo texture (or none) as the global texture "_HaloFalloff".
  void ApplyHaloTexture() const;
  // Half the ambient light to the device, before each pass drawn.
  void SetupAmbient() const;
  // 1 - exp(-(density d)^2) with fog on (any mode), 0 with fog off.
  float CalcFogFactor(float distance) const;

  LightManager& GetLightManager() { return m_LightManager; }

  const ColorRGBA& GetAmbientLight() const { return m_AmbientLight; }
  float GetHaloStrength() const { return m_HaloStrength; }
  float GetFlareStrength() const { return m_FlareStrength; }
  bool GetUseFog() const { return m_Fog; }
  FogMode GetFogMode() const { return m_FogMode; }
  const ColorRGBA& GetFogColor() const { return m_FogColor; }
  float GetLinearFogStart() const { return m_LinearFogStart; }
  float GetLinearFogEnd() const { return m_LinearFogEnd; }
  float GetFogDensity() const { return m_FogDensity; }
  const TextureReference& GetSpotCookie() const { return m_SpotCookie; }
  const TextureReference& GetHaloTexture() const { return m_HaloTexture; }
  const MaterialReference& GetSkyboxMaterial() const { return m_SkyboxMaterial; }
  void SetSkyboxMaterial(const MaterialReference& material) { m_SkyboxMaterial = material; }

 private:
  ColorRGBA m_AmbientLight;
  float m_HaloStrength = 0.0f;
  float m_FlareStrength = 0.0f;
  bool m_Fog = false;
  FogMode m_FogMode = kFogExp2;
  ColorRGBA m_FogColor;
  float m_LinearFogStart = 0.0f;
  float m_LinearFogEnd = 300.0f;
  float m_FogDensity = 0.01f;
  TextureReference m_SpotCookie;
  TextureReference m_HaloTexture;
  MaterialReference m_SkyboxMaterial;
  LightManager m_LightManager;
};

// The manager of slot 18; null while no level is loaded.
RenderSettings* GetRenderSettings();

template <class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Fog, "m_Fog", kMetaSetting);
  transfer.Align();
  transfer.Transfer(m_FogColor, "m_FogColor", kMetaSetting);
  transfer.Transfer(m_FogMode, "m_FogMode", kMetaSetting);
  transfer.Transfer(m_FogDensity, "m_FogDensity", kMetaSetting);
  transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kMetaSetting);
  transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kMetaSetting);
  transfer.Transfer(m_AmbientLight, "m_AmbientLight", kMetaSetting);
  transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kMetaSetting);
  transfer.Transfer(m_HaloStrength, "m_HaloStrength");
  transfer.Transfer(m_FlareStrength, "m_FlareStrength");
  transfer.Transfer(m_HaloTexture, "m_HaloTexture");
  transfer.Transfer(m_SpotCookie, "m_SpotCookie");
}
