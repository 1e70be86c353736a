/*
 * Keeps a slot array of lights, each with a world-space box, and picks the vertex lights for each
 * scene node. AddLight reuses the first freed slot, so an index stays with its light until that
 * light is removed. RemoveLight and UpdateLight act only while the slot still holds the given
 * light. CollectCandidateLights filters entries by lightmapping mode, layer mask and usability,
 * then by a box test followed by a cone or sphere test, and scores what remains.
 * SelectVertexLights sorts those scores and writes a count-prefixed list into a shared buffer,
 * which GetLightSet reads back and SetupVertexLights loads into the device.
 */
#include "Runtime/Camera/LightManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"

namespace {

// Half-size of a directional light's box on every axis. CollectCandidateLights skips the box test
// for directional entries, so this size only shapes the box that readers of GetEntries see.
const float kDirectionalExtent = 1000000.0f;

// Strict on every axis, as the scene's box tests.
bool Overlaps(const AABB& bounds, const LightManager::Entry& entry) {
  // Boxes overlap only when, on each axis, the distance between centres is below the summed
  // half-sizes. For example, centres 5 apart with half-sizes 2 and 3 only touch, and this returns
  // false.
  for (int axis = 0; axis < 3; ++axis) {
    if (std::fabs(bounds.GetCenter()[axis] - entry.center[axis]) >= bounds.GetExtent()[axis] + entry.extents[axis])
      return false;
  }
  return true;
}

// The light's cone in the object's local space against its local bounds.
bool ConeReaches(const Light& light, const Matrix4x4f& objectToWorld, const AABB& localBounds) {
  // Builds a standard perspective projection for the spot cone, with the near plane at 0.0001 and
  // the far plane at the range. The cotangent of the half angle scales x and y, so the frustum's
  // side planes form the cone's bounding pyramid.
  const float n = 0.0001f, f = light.GetRange();
  Matrix4x4f cone;
  for (float& element : cone.m_Data) element = 0.0f;
  cone[0] = cone[5] = light.GetCotanHalfSpotAngle();
  cone[10] = (f + n) / (n - f);
  cone[11] = -1.0f;
  cone[14] = 2.0f * f * n / (n - f);
  // The projection looks down -z; negating z aims it down the light's local +z axis instead.
  Matrix4x4f flip;
  flip.SetScale(Vector3f(1, 1, -1));
  cone *= flip;
  // Applied to a point, objectToWorld acts first and then the light's worldToLocal, so the
  // extracted planes lie in the object's local space and the local bounds can be tested without
  // transforming them.
  cone *= light.GetWorldToLocalMatrix();
  cone *= objectToWorld;
  Plane planes[6];
  ExtractProjectionPlanes(cone, planes);
  return IntersectAABBFrustum(localBounds, planes);
}

// The light's sphere in the object's local space against its local bounds.
bool SphereReaches(const Light& light, const Matrix4x4f& m, float inverseScale, const AABB& localBounds) {
  // Brings the light into the object's local space without a full inverse, assuming a uniform
  // scale whose reciprocal is inverseScale. Dotting the offset with the matrix's first three
  // columns gives the scaled local offset, and a2 removes the squared scale. For example, scale 2,
  // no rotation and an offset of (4,0,0) give 8 * 0.25 = 2, and a range of 10 becomes a local
  // radius of 5.
  const Vector3f toLight = light.GetWorldPosition() - m.GetPosition();
  const float a2 = inverseScale * inverseScale;
  const Vector3f center(a2 * (m[0] * toLight.x + m[1] * toLight.y + m[2] * toLight.z),
                        a2 * (m[4] * toLight.x + m[5] * toLight.y + m[6] * toLight.z),
                        a2 * (m[8] * toLight.x + m[9] * toLight.y + m[10] * toLight.z));
  const float radius = inverseScale * light.GetRange();
  // The comparison is strict, so bounds exactly at the range are not lit.
  return CalculateSqrDistance(center, localBounds) < radius * radius;
}

// A spot light with a near-zero range or angle, or a point light with a near-zero range, lights
// nothing; every other type passes this check.
bool CanLight(const Light& light) {
  switch (light.GetType()) {
    case kLightSpot:
      return light.GetRange() >= 0.001f && light.GetSpotAngle() >= 0.001f;
    case kLightPoint:
      return light.GetRange() >= 0.00000001f;
    default:
      return true;
  }
}

}  // namespace

LightSetView GetLightSet(const LightBuffer& buffer, size_t offset) {
  LightSetView view;
  // The word at offset holds the count, and the light pointers follow in the same buffer as
  // uintptr_t values, which are reinterpreted in place.
  view.count = static_cast<int>(buffer[offset]);
  view.lights = reinterpret_cast<Light* const*>(buffer.data() + offset + 1);
  return view;
}

void LightManager::Fill(Entry& entry, Light* light) {
  entry.light = light;
  // A directional light gets a huge origin-centred box. Any other light gets a cube of half-size
  // range around its world position, which bounds the sphere it reaches.
  if (light->GetType() == kLightDirectional) {
    entry.center = Vector3f(0, 0, 0);
    entry.extents = Vector3f(kDirectionalExtent, kDirectionalExtent, kDirectionalExtent);
  } else {
    const float range = light->GetRange();
    entry.center = light->GetWorldPosition();
    entry.extents = Vector3f(range, range, range);
  }
}

int LightManager::AddLight(Light* light) {
  // Scans linearly for a freed slot (null light). Freed indices are reused first, so a new light
  // can take over an index that another light once held.
  for (size_t i = 0; i < m_Entries.size(); ++i) {
    if (m_Entries[i].light) continue;
    Fill(m_Entries[i], light);
    return static_cast<int>(i);
  }
  m_Entries.emplace_back();
  Fill(m_Entries.back(), light);
  return static_cast<int>(m_Entries.size() - 1);
}

// A light can outlive the list it joined (a new level's settings): an index
// that no longer holds the light is left alone.
void LightManager::RemoveLight(Light* light, int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_Entries.size() || m_Entries[index].light != light) return;
  m_Entries[index].light = nullptr;
}

void LightManager::UpdateLight(Light* light, int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_Entries.size() || m_Entries[index].light != light) return;
  Fill(m_Entries[index], light);
}

void LightManager::CollectCandidateLights(const SceneNode& node, bool lightmapped,
                                          std::vector<LightCandidate>& candidates) const {
  // A layer outside 0..31 gives an empty mask, so no light's culling mask can match it.
  const int layer = node.renderer ? node.renderer->GetLayer() : node.layer;
  const uint32_t layerMask = layer >= 0 && layer < 32 ? 1u << layer : 0u;
  // Without a slot, the node's own bounds serve as the local bounds, with an identity matrix and a
  // scale of 1.
  const Matrix4x4f& objectToWorld = node.slot ? node.slot->worldMatrix : Matrix4x4f::identity;
  const float inverseScale = node.slot ? node.slot->inverseScale : 1.0f;
  const AABB& localBounds = node.slot ? node.slot->bounds : node.bounds;
  const Vector3f& objectCenter = node.bounds.GetCenter();
  for (const Entry& entry : m_Entries) {
    const Light* light = entry.light;
    if (!light) continue;
    const int lightmapping = light->GetEffectiveLightmapping();
    // Baked-only lights are skipped for every object; auto-lightmapped lights are skipped only for
    // lightmapped objects.
    if (lightmapping == kLightmappingBakedOnly) continue;
    if (lightmapped && lightmapping == kLightmappingAuto) continue;
    if ((light->GetCullingMask() & layerMask) == 0) continue;
    if (!CanLight(*light)) continue;
    const int type = light->GetType();
    // A stored type the device record cannot describe lights nothing (its
    // record reports it when built).
    if (type != kLightSpot && type != kLightPoint && type != kLightDirectional) continue;
    // Spot and point lights must pass the cheap box overlap before the exact cone or sphere test;
    // directional lights skip both tests.
    if (type == kLightSpot) {
      if (!Overlaps(node.bounds, entry) || !ConeReaches(*light, objectToWorld, localBounds)) continue;
    } else if (type == kLightPoint) {
      if (!Overlaps(node.bounds, entry) || !SphereReaches(*light, objectToWorld, inverseScale, localBounds)) continue;
    }
    const ColorRGBA& color = light->GetColor();
    // The score is luminance-weighted colour times intensity. For example, white at intensity 1
    // scores 1.0 and pure red scores 0.3.
    float importance = (0.3f * color.r + 0.59f * color.g + 0.11f * color.b) * light->GetIntensity();
    // Non-directional scores fall off with the squared distance from the object's centre, using
    // the light's quadratic coefficient. Directional lights instead gain a factor of 16 when they
    // cast shadows.
    if (type != kLightDirectional) {
      const Vector3f offset = objectCenter - light->GetWorldPosition();
      const float d2 = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
      importance *= 1.0f / (1.0f + LightQuadraticAttenuation(light->GetRange()) * d2);
    } else if (light->GetShadows().m_Type != 0) {
      importance *= 16.0f;
    }
    // The shift of 1000 ranks Important lights ahead of auto lights, and NotImportant lights
    // behind them, whenever raw scores differ by less than 1000.
    const int renderMode = light->GetRenderMode();
    if (renderMode == kLightRenderImportant)
      importance += 1000.0f;
    else if (renderMode == kLightRenderNotImportant)
      importance -= 1000.0f;
    candidates.push_back(LightCandidate{const_cast<Light*>(light), importance});
  }
}

size_t LightManager::SelectVertexLights(const SceneNode& node, bool lightmapped, LightBuffer& lightBuffer,
                                        std::vector<LightCandidate>& candidates) const {
  // Entries already in the vector are kept: only the tail from first is sorted and later trimmed
  // away.
  const size_t first = candidates.size();
  CollectCandidateLights(node, lightmapped, candidates);
  std::sort(candidates.begin() + first, candidates.end(),
            [](const LightCandidate& a, const LightCandidate& b) { return a.importance > b.importance; });
  const int found = static_cast<int>(candidates.size() - first);
  // Keeps at most the device's light count and never more than 8. For example, 12 candidates with
  // maxLights 4 keep 4.
  const int n = std::min(std::min(found, GetGraphicsCaps().maxLights), 8);
  const size_t offset = lightBuffer.size();
  // The count is written even when it is 0, so every set takes at least one word; a negative limit
  // is clamped to 0.
  lightBuffer.push_back(static_cast<uintptr_t>(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) lightBuffer.push_back(reinterpret_cast<uintptr_t>(candidates[first + i].light));
  // Returns the scratch vector to its earlier size while keeping its capacity.
  candidates.resize(first);
  return offset;
}

void SetupVertexLights(const LightSetView& set) {
  // Clamps to the device limit again at setup time; device lights from index n onward are then
  // disabled.
  const int n = std::max(0, std::min(set.count, GetGraphicsCaps().maxLights));
  for (int i = 0; i < n; ++i) set.lights[i]->SetupVertexLight(i);
  GetGfxDevice().DisableLights(n);
}
