/*
 * Keeps one program-wide set of GUI element ids, changed only through a queue: AddElement and
 * RemoveElement append changes, and Render, HitTest and the test accessor replay them first.
 * Render draws the set's live elements for one camera in ascending local z; HitTest picks the
 * highest-z element under a point.
 */
#include "Runtime/Camera/GUILayer.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/BlockArena.h"
#include "Runtime/Utilities/MemPoolAllocator.h"

IMPLEMENT_CLASS_HAS_INIT(GUILayer)
IMPLEMENT_OBJECT_SERIALIZE(GUILayer)
IMPLEMENT_CLASS(GUIElement)

namespace {

struct GUIElementSet {
  MemPoolIntSet registered;
  std::vector<std::pair<uint8_t, int>> pending;  // (1 add / 0 remove, instance id), in order

  // Replayed in order, so an element added and then removed before the next replay ends up
  // unregistered.
  void ApplyPending() {
    for (const auto& change : pending) {
      if (change.first)
        registered.insert(change.second);
      else
        registered.erase(change.second);
    }
    pending.clear();
  }
};

// Null before InitializeClass and after CleanupClass; while it is null, queued changes are dropped
// and every query returns empty.
GUIElementSet* gElements = nullptr;

// Without a Transform an element sorts as if it were at z 0.
float LocalZ(const GUIElement& element) {
  const Transform* transform = element.GetGameObject().QueryComponent<Transform>();
  return transform ? transform->GetLocalPosition().z : 0.0f;
}

}  // namespace

// A second engine start in one process starts from an empty set again.
void GUILayer::InitializeClass() {
  delete gElements;
  gElements = new GUIElementSet;
}

void GUILayer::CleanupClass() {
  delete gElements;
  gElements = nullptr;
}

void GUILayer::AddElement(int instanceID) {
  if (gElements) gElements->pending.emplace_back(1, instanceID);
}

void GUILayer::RemoveElement(int instanceID) {
  if (gElements) gElements->pending.emplace_back(0, instanceID);
}

std::vector<int> GUILayer::GetRegisteredElementsForTests() {
  if (!gElements) return {};
  gElements->ApplyPending();
  return std::vector<int>(gElements->registered.begin(), gElements->registered.end());
}

void GUILayer::Render() {
  if (!gElements) return;
  gElements->ApplyPending();
  if (gElements->registered.empty()) return;
  Camera* camera = GetGameObject().QueryComponent<Camera>();
  if (!camera) return;

  // The frame's scratch memory holds the sorted elements for this call.
  GUIElement** elements = static_cast<GUIElement**>(
      GetFrameArena().Allocate(gElements->registered.size() * sizeof(GUIElement*), alignof(GUIElement*)));
  // Ids whose object is gone or is not a GUIElement are skipped, so count may be less than the
  // array was sized for.
  size_t count = 0;
  for (int id : gElements->registered) {
    Object* object = PPtr<Object>(id).Deref();
    if (object && object->IsDerivedFrom(ClassID(GUIElement))) elements[count++] = static_cast<GUIElement*>(object);
  }
  // The highest z comes last and is drawn over the rest; std::sort is not stable, so elements with
  // equal z have no fixed order.
  std::sort(elements, elements + count,
            [](const GUIElement* a, const GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });

  const uint32_t cullingMask = camera->GetCullingMask();
  const Rectf pixelRect = camera->GetPixelRect();
  for (size_t i = 0; i < count; ++i) {
    GUIElement& element = *elements[i];
    // Masking the layer to 0..31 keeps the shift in range: layer 8, for example, tests bit 0x100.
    if (cullingMask & (1u << (element.GetGameObject().GetLayer() & 31))) element.RenderGUIElement(pixelRect);
  }
}

GUIElement* GUILayer::HitTest(const Vector2f& point) {
  if (!gElements) return nullptr;
  gElements->ApplyPending();
  Camera* camera = GetGameObject().QueryComponent<Camera>();
  if (!camera) return nullptr;
  const uint32_t cullingMask = camera->GetCullingMask();
  const Rectf pixelRect = camera->GetPixelRect();
  // Drawn last is on top: the highest local z among the hits.
  GUIElement* best = nullptr;
  float bestZ = 0;
  for (int id : gElements->registered) {
    Object* object = PPtr<Object>(id).Deref();
    if (!object || !object->IsDerivedFrom(ClassID(GUIElement))) continue;
    GUIElement& element = *static_cast<GUIElement*>(object);
    // Disabled elements and those on inactive game objects are never hit.
    if (!element.GetEnabled() || !element.GetGameObject().IsActive()) continue;
    if (!(cullingMask & (1u << (element.GetGameObject().GetLayer() & 31)))) continue;
    const Rectf r = element.GetScreenRect(pixelRect);
    // The point is made relative to the camera's pixel rectangle, the frame GetScreenRect answers
    // in: with the rectangle at x 100, a point at x 150 tests x 50. The right and top edges count
    // as outside.
    const float x = point.x - pixelRect.x, y = point.y - pixelRect.y;
    if (!(x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height)) continue;
    const float z = LocalZ(element);
    // With >=, among hits at equal z the one found later in the set wins.
    if (!best || z >= bestZ) {
      best = &element;
      bestZ = z;
    }
  }
  return best;
}

void GUIElement::AddToManager() { GUILayer::AddElement(GetInstanceID()); }

void GUIElement::RemoveFromManager() { GUILayer::RemoveElement(GetInstanceID()); }
