#pragma once
// Light: the behaviour that lights the scene per vertex. A spot, directional
// or point light with colour, intensity, range and spot angle. While it is
// enabled on an active game object it is listed in the render settings'
// light list, which picks it as a vertex light for the objects it reaches.
// It keeps a copy of its world transform and a device light record built
// on first use after a change. Main thread only.
#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/BitField.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/LightAttenuation.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/TransferIntField.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

enum LightType : int { kLightSpot = 0, kLightDirectional = 1, kLightPoint = 2 };
enum LightRenderMode : int { kLightRenderAuto = 0, kLightRenderImportant = 1, kLightRenderNotImportant = 2 };
enum LightmappingMode : int { kLightmappingRealtimeOnly = 0, kLightmappingAuto = 1, kLightmappingBakedOnly = 2 };

struct ShadowSettings {
  DECLARE_SERIALIZE_RECORD(ShadowSettings)

  int m_Type = 0;  // 0 no shadows
  int m_Resolution = -1;
  float m_Strength = 1.0f;
  float m_Bias = 0.05f;
  float m_Softness = 4.0f;
  float m_SoftnessFade = 1.0f;
};

template <class TransferFunction>
void ShadowSettings::Transfer(TransferFunction& transfer) {
  TransferIntField(transfer, m_Type, "m_Type", kMetaSetting);
  TransferIntField(transfer, m_Resolution, "m_Resolution");
  transfer.Transfer(m_Strength, "m_Strength");
  transfer.Transfer(m_Bias, "m_Bias");
  transfer.Transfer(m_Softness, "m_Softness");
  transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
}

class Light : public Behaviour {
  REGISTER_DERIVED_CLASS(Light, Behaviour)
  DECLARE_OBJECT_SERIALIZE(Light)

 public:
  typedef ClassIDPPtr<ClassID(Texture)> TextureReference;
  typedef ClassIDPPtr<ClassID(Flare)> FlareReference;

  Light(BaseAllocator* allocator, ObjectCreationMode mode);
  ~Light() override;
  static void InitializeClass();
  static void CleanupClass() {}

  // The stored defaults; cookie, flare and the lightmapped flag stay.
  void Reset() override;
  // Drops cookies the light type cannot use (a non-square spot cookie is
  // reported) and clamps range, spot angle, cookie size and shadow values.
  void CheckConsistency() override;
  void PostLoad(int mode) override;
  void AddToManager() override;
  void RemoveFromManager() override;
  void OnTransformChanged(int mask);

  // Copies the transform's world-to-local matrix (no scale) and position.
  void RefreshTransform();
  // Recomputes what follows from the stored values (the spot cotangent) and
  // refreshes the light's halo and flare.
  void RefreshDerived();
  // While "m_DrawHalo" is set and the light is enabled on an active game
  // object: a halo record in the level's halo manager (colour and size
  // scaled by the render settings' halo strength); otherwise none.
  void UpdateHalo();
  // While the flare resolves and the light is enabled on an active game
  // object: a flare record in the flare manager; otherwise none.
  void UpdateFlare();
  // Loads the light into device light index (building its record when stale).
  void SetupVertexLight(int index);
  // The device record from the current transform.
  void BuildVertexLightRecord(GfxVertexLight& record) const;

  int GetType() const { return m_Type; }
  void SetType(int type) { m_Type = type; m_VertexLightValid = false; }
  const ColorRGBA& GetColor() const { return m_Color; }
  void SetColor(const ColorRGBA& color) { m_Color = color; m_VertexLightValid = false; }
  float GetIntensity() const { return m_Intensity; }
  void SetIntensity(float intensity) { m_Intensity = intensity; m_VertexLightValid = false; }
  float GetRange() const { return m_Range; }
  // Values below 0 store 0; the record goes stale. The light list keeps the
  // old bounds until the light's transform changes or it is loaded again.
  void SetRange(float range);
  float GetSpotAngle() const { return m_SpotAngle; }
  void SetSpotAngle(float degrees) { m_SpotAngle = degrees; m_VertexLightValid = false; RefreshDerived(); }
  int GetRenderMode() const { return m_RenderMode; }
  void SetRenderMode(int mode) { m_RenderMode = mode; }
  uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
  void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
  int GetLightmapping() const { return m_Lightmapping; }
  void SetLightmapping(int mode) { m_Lightmapping = mode; }
  bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
  void SetActuallyLightmapped(bool baked) { m_ActuallyLightmapped = baked; }
  // "m_Lightmapping" when the light was baked, realtime only otherwise.
  int GetEffectiveLightmapping() const { return m_ActuallyLightmapped ? m_Lightmapping : kLightmappingRealtimeOnly; }
  const ShadowSettings& GetShadows() const { return m_Shadows; }
  ShadowSettings& GetShadows() { return m_Shadows; }
  const TextureReference& GetCookie() const { return m_Cookie; }
  void SetCookie(const TextureReference& cookie) { m_Cookie = cookie; }
  float GetCookieSize() const { return m_CookieSize; }
  bool GetDrawHalo() const { return m_DrawHalo; }
  void SetDrawHalo(bool drawHalo) { m_DrawHalo = drawHalo; }
  const FlareReference& GetFlare() const { return m_Flare; }
  void SetFlare(const FlareReference& flare) { m_Flare = flare; }
  // The halo manager's record id (0 for none) and the flare manager's
  // record (-1 for none).
  int GetHaloHandle() const { return m_HaloHandle; }
  int GetFlareHandle() const { return m_FlareHandle; }

  float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
  const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
  const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
  int GetListIndex() const { return m_ListIndex; }

 private:
  int m_Type = kLightPoint;
  ColorRGBA m_Color;
  float m_Intensity = 1.0f;
  float m_Range = 10.0f;
  float m_SpotAngle = 30.0f;
  float m_CookieSize = 10.0f;
  ShadowSettings m_Shadows;
  TextureReference m_Cookie;
  bool m_DrawHalo = false;
  bool m_ActuallyLightmapped = false;
  FlareReference m_Flare;
  int m_RenderMode = kLightRenderAuto;
  BitField m_CullingMask{0xFFFFFFFFu};
  int m_Lightmapping = kLightmappingAuto;

  Matrix4x4f m_WorldToLocal = Matrix4x4f::identity;
  Vector3f m_WorldPosition;
  float m_CotanHalfSpotAngle = 0.0f;
  int m_ListIndex = -1;
  int m_HaloHandle = 0;
  int m_FlareHandle = -1;
  GfxVertexLight m_VertexLight;
  bool m_VertexLightValid = false;
};

template <class TransferFunction>
void Light::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TransferSetVersion(transfer, 3);
  TransferIntField(transfer, m_Type, "m_Type", kMetaSetting);
  transfer.Transfer(m_Color, "m_Color", kMetaSetting);
  transfer.Transfer(m_Intensity, "m_Intensity");
  transfer.Transfer(m_Range, "m_Range", kMetaSetting);
  transfer.Transfer(m_SpotAngle, "m_SpotAngle", kMetaSetting);
  transfer.Transfer(m_CookieSize, "m_CookieSize");
  transfer.Transfer(m_Shadows, "m_Shadows");
  transfer.Transfer(m_Cookie, "m_Cookie");
  transfer.Transfer(m_DrawHalo, "m_DrawHalo", kMetaSetting);
  transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped");
  transfer.Align();
  transfer.Transfer(m_Flare, "m_Flare");
  TransferIntField(transfer, m_RenderMode, "m_RenderMode");
  transfer.Transfer(m_CullingMask, "m_CullingMask");
  TransferIntField(transfer, m_Lightmapping, "m_Lightmapping");
}
