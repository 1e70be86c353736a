/*
 * Keeps a light's records in three managers in step with its settings and transform. These are the
 * render settings' light list, the halo manager and the flare manager. AddToManager and PostLoad
 * snapshot the transform and then register or refresh each record. Transform-change messages and
 * setters call RefreshDerived or mark the cached device record stale. SetupVertexLight rebuilds
 * that record only when stale, before loading it into the device. RemoveFromManager and the
 * destructor release whatever handles are still held.
 */
#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>

#include "External/pixwright/Library/ShaderKeywords.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_HAS_INIT(Light)
IMPLEMENT_OBJECT_SERIALIZE(Light)

namespace {

const char kSourceName[] = "Runtime/Camera/Light";

// Null while there are no render settings; every caller then skips the light list.
LightManager* GetLightManager() {
  RenderSettings* settings = GetRenderSettings();
  return settings ? &settings->GetLightManager() : nullptr;
}

}  // namespace

// The keyword exists for shaders although nothing here turns it on.
void Light::InitializeClass() {
  REGISTER_MESSAGE(Light, kTransformChanged, OnTransformChanged);
  // Creating the keyword here makes it exist before any shader looks it up.
  ShaderKeywordTable::GetOrCreate("VERTEXLIGHT_ON");
}

Light::Light(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {
  m_Color = ColorRGBA(1, 1, 1, 1);
  // Computes the spot cotangent for the default angle; the halo and flare calls do nothing while
  // there is no game object.
  RefreshDerived();
}

Light::~Light() {
  // Each handle is released only if still held, so a light already removed from the managers
  // releases nothing twice.
  if (m_ListIndex != -1)
    if (LightManager* manager = GetLightManager()) manager->RemoveLight(this, m_ListIndex);
  if (m_HaloHandle != 0)
    if (HaloManager* halos = GetHaloManager()) halos->DeleteHalo(m_HaloHandle);
  if (m_FlareHandle != -1) GetFlareManager().DeleteFlare(m_FlareHandle);
}

void Light::Reset() {
  Behaviour::Reset();
  m_Type = kLightPoint;
  m_Color = ColorRGBA(1, 1, 1, 1);
  m_Intensity = 1.0f;
  m_Range = 10.0f;
  m_SpotAngle = 30.0f;
  m_CookieSize = 10.0f;
  m_Shadows = ShadowSettings();
  m_DrawHalo = false;
  m_RenderMode = kLightRenderAuto;
  m_CullingMask.m_Bits = 0xFFFFFFFFu;
  m_Lightmapping = kLightmappingAuto;
  m_VertexLightValid = false;
  RefreshDerived();
}

void Light::CheckConsistency() {
  Behaviour::CheckConsistency();
  Object* cookieObject = m_Cookie;
  if (cookieObject) {
    const bool isCube = cookieObject->IsDerivedFrom(ClassID(Cubemap));
    // Point lights keep only cubemap cookies; spot and directional lights keep only non-cubemap
    // cookies.
    if (m_Type == kLightPoint ? !isCube : isCube) {
      m_Cookie = TextureReference();
    } else if (m_Type == kLightSpot && cookieObject->IsDerivedFrom(ClassID(Texture))) {
      const Texture* cookie = static_cast<const Texture*>(cookieObject);
      if (cookie->GetDataWidth() != cookie->GetDataHeight()) {
        ReportLogMessage("Spotlight cookies must be square (width and height must be equal)", 0, kSourceName, 175,
                         kError, GetInstanceID());
        m_Cookie = TextureReference();
      }
    }
  }
  m_Range = std::max(m_Range, 0.0f);
  // Keeping the angle in 1..179 keeps the half angle in RefreshDerived between 0.5 and 89.5
  // degrees, so its sine is never zero.
  m_SpotAngle = std::max(std::min(m_SpotAngle, 179.0f), 1.0f);
  m_CookieSize = std::max(m_CookieSize, 0.0f);
  m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
  m_Shadows.m_Softness = std::clamp(m_Shadows.m_Softness, 1.0f, 8.0f);
  m_Shadows.m_SoftnessFade = std::clamp(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

void Light::PostLoad(int mode) {
  Behaviour::PostLoad(mode);
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  // Manager records are refreshed only when bit 0 of mode is clear and the light is enabled on an
  // active game object.
  if ((mode & 1) == 0 && GetEnabled() && gameObject && gameObject->IsActive()) {
    RefreshTransform();
    if (m_ListIndex != -1)
      if (LightManager* manager = GetLightManager()) manager->UpdateLight(this, m_ListIndex);
    UpdateHalo();
    UpdateFlare();
  }
  // Runs in every case, so settings changed by the load rebuild the device record and the
  // cotangent.
  m_VertexLightValid = false;
  RefreshDerived();
}

void Light::AddToManager() {
  // The transform is copied first so the light list receives the current position and matrix when
  // the light is added.
  RefreshTransform();
  LightManager* manager = GetLightManager();
  // Without render settings the light stays unlisted with index -1, while the halo and flare are
  // still updated.
  m_ListIndex = manager ? manager->AddLight(this) : -1;
  UpdateHalo();
  UpdateFlare();
}

void Light::RemoveFromManager() {
  if (m_ListIndex != -1) {
    if (LightManager* manager = GetLightManager()) manager->RemoveLight(this, m_ListIndex);
    m_ListIndex = -1;
  }
  if (m_HaloHandle != 0) {
    if (HaloManager* halos = GetHaloManager()) halos->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
  }
  if (m_FlareHandle != -1) {
    GetFlareManager().DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
  }
}

void Light::OnTransformChanged(int) {
  // Outside the managers only the device record is invalidated; the copied transform waits for
  // AddToManager.
  if (IsAddedToManager()) {
    RefreshTransform();
    if (m_ListIndex != -1)
      if (LightManager* manager = GetLightManager()) manager->UpdateLight(this, m_ListIndex);
    RefreshDerived();
  }
  m_VertexLightValid = false;
}

void Light::RefreshTransform() {
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  Transform* transform = gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
  // Without a transform the previous copies are kept.
  if (!transform) return;
  m_WorldToLocal = transform->GetWorldToLocalMatrixNoScale();
  m_WorldPosition = transform->GetPosition();
}

void Light::RefreshDerived() {
  // Half the spot angle in radians; 30 degrees gives 0.2618, and cos/sin gives a cotangent of
  // about 3.732.
  const float half = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.1415927f;
  m_CotanHalfSpotAngle = std::cos(half) / std::sin(half);
  UpdateHalo();
  UpdateFlare();
}

void Light::UpdateHalo() {
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  if (m_DrawHalo && gameObject && gameObject->IsActive() && GetEnabled()) {
    HaloManager* halos = GetHaloManager();
    if (!halos) return;
    const RenderSettings* settings = GetRenderSettings();
    const float strength = settings ? settings->GetHaloStrength() : 0.0f;
    // A failed AddHalo leaves the handle at 0, so the next call tries again.
    if (m_HaloHandle == 0) m_HaloHandle = halos->AddHalo();
    if (m_HaloHandle == 0) return;
    // Colour is scaled by strength times intensity times alpha; strength 0.5, intensity 2 and
    // alpha 1 give f = 1, leaving the colour unchanged.
    const float f = strength * m_Intensity * m_Color.a;
    const ColorRGBA32 color = ColorRGBA(f * m_Color.r, f * m_Color.g, f * m_Color.b, f * m_Color.a).ToColorRGBA32();
    const Transform* transform = gameObject->QueryComponent<Transform>();
    const uint32_t layer = gameObject->GetLayer();
    // Falls back to the copied world position without a transform; the halo size is strength times
    // range, for example 0.5 × 10 = 5.
    halos->UpdateHalo(m_HaloHandle, transform ? transform->GetPosition() : m_WorldPosition, color,
                      strength * m_Range, layer < 32 ? 1u << layer : 0u);
  } else if (m_HaloHandle != 0) {
    if (HaloManager* halos = GetHaloManager()) halos->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
  }
}

void Light::UpdateFlare() {
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  Object* object = m_Flare.Deref();
  Flare* flare = object && object->IsDerivedFrom(ClassID(Flare)) ? static_cast<Flare*>(object) : nullptr;
  if (flare && gameObject && gameObject->IsActive() && GetEnabled()) {
    const Transform* transform = gameObject->QueryComponent<Transform>();
    const bool directional = m_Type == kLightDirectional;
    Vector3f position = m_WorldPosition;
    // Directional lights send their forward axis, others their position, matching what LensFlare
    // sends for its directional flag.
    if (transform) position = directional ? transform->TransformDirection(Vector3f(0, 0, 1)) : transform->GetPosition();
    const RenderSettings* settings = GetRenderSettings();
    FlareManager& flares = GetFlareManager();
    if (m_FlareHandle == -1) m_FlareHandle = flares.AddFlare();
    const uint32_t layer = gameObject->GetLayer();
    // Brightness comes from the render settings' flare strength, not from the light, and the
    // colour is pre-multiplied by intensity.
    flares.UpdateFlare(m_FlareHandle, flare, position, directional, settings ? settings->GetFlareStrength() : 0.0f,
                       m_Color * m_Intensity, layer < 32 ? 1u << layer : 0u, 6u);
  } else if (m_FlareHandle != -1) {
    GetFlareManager().DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
  }
}

void Light::SetRange(float range) {
  // Negative values store 0, so ranges stay non-negative without waiting for CheckConsistency.
  m_Range = range > 0.0f ? range : 0.0f;
  m_VertexLightValid = false;
  RefreshDerived();
}

void Light::SetupVertexLight(int index) {
  // The record is built only once per change; the setters, transform messages and loads clear the
  // flag.
  if (!m_VertexLightValid) {
    BuildVertexLightRecord(m_VertexLight);
    m_VertexLightValid = true;
  }
  GetGfxDevice().SetLight(index, m_VertexLight);
}

void Light::BuildVertexLightRecord(GfxVertexLight& record) const {
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  const Transform* transform = gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
  const Vector3f position = transform ? transform->GetPosition() : m_WorldPosition;
  const Vector3f direction = transform ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
  record.type = m_Type;
  switch (m_Type) {
    case kLightDirectional:
      record.position[0] = direction.x;
      record.position[1] = direction.y;
      record.position[2] = direction.z;
      // A w of 0 marks the position as a direction for the device.
      record.position[3] = 0.0f;
      record.spotDirection[0] = 1.0f;
      record.spotDirection[1] = record.spotDirection[2] = record.spotDirection[3] = 0.0f;
      record.quadAtten = 0.0f;
      // A spot angle of -1 marks the record as not a spot light.
      record.spotAngle = -1.0f;
      break;
    case kLightPoint:
    case kLightSpot:
      record.position[0] = position.x;
      record.position[1] = position.y;
      record.position[2] = position.z;
      // A w of 1 marks a true position.
      record.position[3] = 1.0f;
      if (m_Type == kLightPoint) {
        record.spotDirection[0] = 1.0f;
        record.spotDirection[1] = record.spotDirection[2] = 0.0f;
        record.spotAngle = -1.0f;
      } else {
        record.spotDirection[0] = direction.x;
        record.spotDirection[1] = direction.y;
        record.spotDirection[2] = direction.z;
        record.spotAngle = m_SpotAngle;
      }
      record.spotDirection[3] = 0.0f;
      // Attenuation is derived from the range, so a range change must clear the valid flag, as
      // SetRange does.
      record.quadAtten = LightQuadraticAttenuation(m_Range);
      break;
    default:
      // For any other type only the type, colour and range below are written.
      ReportLogMessage("Unsupported light type", 0, kSourceName, 383, kError, GetInstanceID());
      break;
  }
  // Every channel, alpha included, is scaled by intensity; colour (1, 0.5, 0, 1) at intensity 2
  // becomes (2, 1, 0, 2).
  record.color = ColorRGBA(m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity,
                           m_Color.a * m_Intensity);
  record.range = m_Range;
}
